#include "sql/SqlParameter.h"

namespace wrenhold::sql {

namespace {

template <typename Stored, typename T>
SqlParameter::Value ValueOf(const std::optional<T>& value) {
    if (!value) return std::monostate{};
    return static_cast<Stored>(*value);
}

}  // namespace

SqlParameter SqlParameter::Int(std::optional<std::int32_t> value) {
    return {SqlType::Int, ValueOf<std::int64_t>(value), 0};
}
SqlParameter SqlParameter::BigInt(std::optional<std::int64_t> value) {
    return {SqlType::BigInt, ValueOf<std::int64_t>(value), 0};
}
SqlParameter SqlParameter::TinyInt(std::optional<std::uint8_t> value) {
    return {SqlType::TinyInt, ValueOf<std::int64_t>(value), 0};
}
SqlParameter SqlParameter::Bit(std::optional<bool> value) {
    return {SqlType::Bit, ValueOf<std::int64_t>(value), 0};
}
SqlParameter SqlParameter::NVarChar(std::optional<std::string> value, std::size_t length) {
    return {SqlType::NVarChar, value ? Value(std::move(*value)) : Value(), length};
}
SqlParameter SqlParameter::DateTime2(std::optional<SqlDateTime> value) {
    return {SqlType::DateTime2, value ? Value(*value) : Value(), 0};
}
SqlParameter SqlParameter::Float(std::optional<double> value) {
    return {SqlType::Float, ValueOf<double>(value), 0};
}
SqlParameter SqlParameter::VarBinary(std::optional<SqlBytes> value, std::size_t length) {
    return {SqlType::VarBinary, value ? Value(std::move(*value)) : Value(), length};
}

}  // namespace wrenhold::sql
