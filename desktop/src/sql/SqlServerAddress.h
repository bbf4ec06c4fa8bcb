#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::sql {

// Where a SQL Server listens, read from a server name as SQL Server's client takes it: "host",
// "host\instance" or "host,port", each optionally after "tcp:".
struct SqlServerAddress {
    std::string Host;
    std::optional<std::uint16_t> Port;  // none: the instance's port, or SQL Server's usual one
    std::string Instance;               // empty: the default instance

    friend bool operator==(const SqlServerAddress&, const SqlServerAddress&) = default;
};

// The address in the server name. Only the characters of host and instance names are accepted
// (letters, digits, '.', '-', '_', ':' in an IPv6 address, '$' in an instance), because the address
// is written into a driver configuration file where any other character could start another setting;
// anything else throws SqlException with a sentence naming the server.
[[nodiscard]] SqlServerAddress ParseSqlServerAddress(std::string_view server);

}  // namespace wrenhold::sql
