#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ratio>
#include <string>
#include <variant>
#include <vector>

namespace wrenhold::sql {

// SQL Server's datetime2: UTC-less wall time to 100 ns.
using SqlTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using SqlDateTime = std::chrono::time_point<std::chrono::system_clock, SqlTicks>;
using SqlBytes = std::vector<std::uint8_t>;

enum class SqlType { Int, BigInt, TinyInt, Bit, NVarChar, DateTime2, Float, VarBinary };

// A typed value for a '?' of a command's text; an empty optional is that type's NULL. Values reach
// the server bound to the statement, never pasted into its text.
class SqlParameter {
public:
    using Value = std::variant<std::monostate, std::int64_t, double, std::string, SqlBytes, SqlDateTime>;

    static SqlParameter Int(std::optional<std::int32_t> value);
    static SqlParameter BigInt(std::optional<std::int64_t> value);
    static SqlParameter TinyInt(std::optional<std::uint8_t> value);
    static SqlParameter Bit(std::optional<bool> value);
    // length: the column's length in UTF-16 units, 0 for nvarchar(max).
    static SqlParameter NVarChar(std::optional<std::string> value, std::size_t length);
    static SqlParameter DateTime2(std::optional<SqlDateTime> value);
    static SqlParameter Float(std::optional<double> value);
    // length: the column's length in bytes, 0 for varbinary(max).
    static SqlParameter VarBinary(std::optional<SqlBytes> value, std::size_t length);

    [[nodiscard]] SqlType Type() const noexcept { return type_; }
    [[nodiscard]] const Value& Get() const noexcept { return value_; }
    [[nodiscard]] bool IsNull() const noexcept { return std::holds_alternative<std::monostate>(value_); }
    [[nodiscard]] std::size_t Length() const noexcept { return length_; }

private:
    SqlParameter(SqlType type, Value value, std::size_t length) : type_(type), value_(std::move(value)), length_(length) {}

    SqlType type_;
    Value value_;
    std::size_t length_;
};

}  // namespace wrenhold::sql
