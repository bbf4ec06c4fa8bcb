#include "engine/store/StoreValues.h"

#include "core/text/Text.h"
#include "engine/project/OndrelJsonContext.h"

namespace wrenhold::ondrel {

sql::SqlParameter StoreValues::Text(std::optional<std::string_view> value, std::size_t width) {
    if (!value) return sql::SqlParameter::NVarChar(std::nullopt, width);
    return sql::SqlParameter::NVarChar(std::string(text::CutUtf16(*value, width)), width);
}

sql::SqlParameter StoreValues::Names(std::span<const std::string> names) {
    if (names.empty()) return sql::SqlParameter::NVarChar(std::nullopt, 0);
    return sql::SqlParameter::NVarChar(OndrelJsonContext::WriteStringList(names), 0);
}

std::vector<std::string> StoreValues::NamesFrom(const sql::SqlReader& reader, std::size_t column) {
    if (reader.IsNull(column)) return {};
    return OndrelJsonContext::ReadStringList(reader.GetString(column)).value_or(std::vector<std::string>{});
}

sql::SqlParameter StoreValues::Time(std::optional<std::chrono::system_clock::time_point> utc) {
    if (!utc) return sql::SqlParameter::DateTime2(std::nullopt);
    return sql::SqlParameter::DateTime2(std::chrono::floor<sql::SqlTicks>(*utc));
}

}  // namespace wrenhold::ondrel
