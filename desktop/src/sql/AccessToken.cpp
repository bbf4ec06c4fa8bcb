#include "sql/AccessToken.h"

#include "sql/OdbcText.h"

namespace wrenhold::sql {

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
