#include "sql/SqlServerAddress.h"

#include "core/text/Text.h"
#include "sql/SqlException.h"

#include <fmt/format.h>

#include <algorithm>

namespace wrenhold::sql {

namespace {

bool IsAsciiAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsHostCharacter(char c) { return IsAsciiAlphanumeric(c) || c == '.' || c == '-' || c == '_' || c == ':'; }

bool IsInstanceCharacter(char c) { return IsAsciiAlphanumeric(c) || c == '_' || c == '-' || c == '$'; }

[[noreturn]] void Refuse(std::string_view server) {
    throw SqlException(fmt::format("The SQL Server name \"{}\" is not one this program can connect to. Write a host "
                                   "name or address, optionally followed by \\instance or by a comma and a port "
                                   "(for example db.example.com\\SALES or db.example.com,1433).",
                                   server),
                       "HY024", 0);
}

}  // namespace

SqlServerAddress ParseSqlServerAddress(std::string_view server) {
    const std::string_view trimmed = text::Trim(server);
    std::string_view rest = trimmed;
    if (text::StartsWithIgnoreCase(rest, "tcp:")) rest.remove_prefix(4);

    SqlServerAddress address;
    if (const std::size_t backslash = rest.find('\\'); backslash != std::string_view::npos) {
        address.Instance = std::string(rest.substr(backslash + 1));
        rest = rest.substr(0, backslash);
        if (address.Instance.empty() || !std::ranges::all_of(address.Instance, IsInstanceCharacter)) Refuse(trimmed);
    } else if (const std::size_t comma = rest.rfind(','); comma != std::string_view::npos) {
        const std::optional<int> port = text::ParseDigits(rest.substr(comma + 1));
        if (!port || *port < 1 || *port > 65535) Refuse(trimmed);
        address.Port = static_cast<std::uint16_t>(*port);
        rest = rest.substr(0, comma);
    }
    if (rest.size() > 2 && rest.front() == '[' && rest.back() == ']') rest = rest.substr(1, rest.size() - 2);
    if (rest.empty() || !std::ranges::all_of(rest, IsHostCharacter)) Refuse(trimmed);
    address.Host = std::string(rest);
    return address;
}

}  // namespace wrenhold::sql
