#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The bytes of ICMP echo messages, for IPv4 (RFC 792) and IPv6 (RFC 4443).
namespace wrenhold::ondrel::wire {

inline constexpr std::uint8_t EchoRequestV4 = 8;
inline constexpr std::uint8_t EchoReplyV4 = 0;
inline constexpr std::uint8_t EchoRequestV6 = 128;
inline constexpr std::uint8_t EchoReplyV6 = 129;

// The fields of an ICMP message's first eight bytes; the identifier and sequence number mean
// something only in echo messages.
struct IcmpHeader {
    std::uint8_t Type = 0;
    std::uint8_t Code = 0;
    std::uint16_t Identifier = 0;
    std::uint16_t Sequence = 0;

    friend bool operator==(const IcmpHeader&, const IcmpHeader&) = default;
};

// The 32-byte payload every echo carries: byte i is the letter a plus (i modulo 23).
[[nodiscard]] std::span<const std::uint8_t> EchoPayload() noexcept;

// An echo request with the payload. IPv4 requests carry their checksum; for IPv6 the system fills
// it in, since it covers addresses that only the system knows.
[[nodiscard]] std::vector<std::uint8_t> EchoRequest(bool ipv6, std::uint16_t identifier, std::uint16_t sequence);

// The Internet checksum of the bytes (RFC 1071).
[[nodiscard]] std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes) noexcept;

// The header of the ICMP message the bytes start with; nothing when they are too short.
[[nodiscard]] std::optional<IcmpHeader> ReadHeader(std::span<const std::uint8_t> message) noexcept;

// The ICMP message inside an IPv4 packet as a raw socket receives it (header included); nothing
// when the packet is too short for its header length.
[[nodiscard]] std::optional<std::span<const std::uint8_t>> SkipIpv4Header(std::span<const std::uint8_t> packet) noexcept;

}  // namespace wrenhold::ondrel::wire
