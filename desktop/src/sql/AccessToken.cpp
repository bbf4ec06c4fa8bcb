#include "sql/AccessToken.h"

#include "core/text/Text.h"
#include "sql/OdbcText.h"

namespace wrenhold::sql {

bool TakesAccessToken(std::string_view driver) {
    return text::StartsWithIgnoreCase(driver, "ODBC Driver") && text::EndsWithIgnoreCase(driver, "for SQL Server");
}

std::vector<std::uint8_t> EncodeAccessToken(std::string_view token) {
    const SqlWideString units = ToSqlWide(token);
    const auto bytes = static_cast<std::uint32_t>(units.size() * 2);
    std::vector<std::uint8_t> encoded;
    encoded.reserve(4 + bytes);
    for (int shift = 0; shift < 32; shift += 8) encoded.push_back(static_cast<std::uint8_t>(bytes >> shift));
    for (const SQLWCHAR unit : units) {
        encoded.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        encoded.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return encoded;
}

}  // namespace wrenhold::sql
