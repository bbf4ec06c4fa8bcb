#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::ondrel {

// The RDAP redirect service that domain look-ups start at unless the environment names another:
// it sends each look-up on to the registry of the domain's top-level domain.
inline constexpr std::string_view DefaultRdapBase = "https://rdap.org/domain/";

// The environment variable that names another RDAP base address, such as a registry's own.
inline constexpr std::string_view RdapBaseVariable = "WRENHOLD_RDAP_BASE";

// The base address of domain look-ups: the configured one (trimmed) when it is given and not
// blank, else DefaultRdapBase. A configured address must be an absolute http or https address
// whose path ends in "/", as the domain is appended to it; otherwise OndrelException says so.
[[nodiscard]] std::string RdapBase(const std::optional<std::string_view>& configured);

// RdapBase of the environment variable's value, for the desktop to give the probers it makes.
[[nodiscard]] std::string RdapBaseFromEnvironment();

}  // namespace wrenhold::ondrel
