#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace wrenhold::ondrel {

// Where an http or https address leads: its scheme and host in lower case (an IPv6 literal
// without brackets) and its port, the scheme's default when the address names none.
struct HttpOrigin {
    std::string Scheme;
    std::string Host;
    std::uint16_t Port = 0;

    friend bool operator==(const HttpOrigin&, const HttpOrigin&) = default;
};

// Web addresses as the URL probe sends them.
class HttpAddress {
public:
    // The absolute http or https address, without any user name or password in it (the probe
    // signs in through its Authorization header only). Throws OndrelException otherwise.
    [[nodiscard]] static std::string Absolute(std::string_view address);

    // The origin of an address that Absolute gave.
    [[nodiscard]] static HttpOrigin OriginOf(std::string_view absolute);

    // A redirect's Location, resolved against the address that answered with it, as an absolute
    // address without user information; or, for one that cannot be followed, the end of a
    // sentence that says why ("it redirects to ...").
    struct Refusal {
        std::string Words;
    };
    [[nodiscard]] static std::variant<std::string, Refusal> Redirect(std::string_view current, std::string_view location);
};

}  // namespace wrenhold::ondrel
