#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::core::http {

// The parts of a web address that logs and messages may name. The user information, query and
// fragment are never among them: they may hold passwords, keys or signatures.
struct AddressParts {
    // Lower-cased, such as "https".
    std::string Scheme;
    // Lower-cased; an IPv6 literal keeps its brackets; empty for an address without an authority.
    std::string Host;
    // As escaped in the address; "/" for an address with a host and no path.
    std::string Path;
};

// The parts of an absolute address (one with a scheme), or none for any other text.
[[nodiscard]] std::optional<AddressParts> PartsOf(std::string_view address);

}  // namespace wrenhold::core::http
