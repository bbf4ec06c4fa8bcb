#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wrenhold::ondrel {

// Where a resolver that a user names listens: a host (name or address, without brackets) and a port.
struct DnsEndpoint {
    std::string Host;
    std::uint16_t Port = 53;

    // Splits a resolver's text as a user writes it: "192.0.2.53", "ns.example:5353",
    // "[2001:db8::53]:5353", "2001:db8::53". A port follows the last ":" only when that is the one
    // ":" of the text or the text is a bracketed address; a port outside 1 to 65535 (or not a
    // number) leaves the whole text as the host. Brackets around the host are dropped; the port is
    // 53 unless given.
    [[nodiscard]] static DnsEndpoint Parse(std::string_view resolver);

    friend bool operator==(const DnsEndpoint&, const DnsEndpoint&) = default;
};

}  // namespace wrenhold::ondrel
