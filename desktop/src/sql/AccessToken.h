#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace wrenhold::sql {

// Microsoft's ODBC drivers take an Entra access token through this connection attribute, set before
// the connection opens; no other driver does.
inline constexpr int AccessTokenAttribute = 1256;  // SQL_COPT_SS_ACCESS_TOKEN

// The attribute's value: the token's length in bytes (4 bytes, little-endian), then the token in
// UTF-16LE.
[[nodiscard]] std::vector<std::uint8_t> EncodeAccessToken(std::string_view token);

}  // namespace wrenhold::sql
