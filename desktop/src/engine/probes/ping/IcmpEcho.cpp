#include "engine/probes/ping/IcmpEcho.h"

#include <algorithm>
#include <array>

namespace wrenhold::ondrel::wire {

namespace {

constexpr std::size_t HeaderSize = 8;
constexpr std::size_t PayloadSize = 32;

constexpr std::array<std::uint8_t, PayloadSize> Payload = [] {
    std::array<std::uint8_t, PayloadSize> letters{};
    for (std::size_t i = 0; i < PayloadSize; ++i) letters[i] = static_cast<std::uint8_t>('a' + i % 23);
    return letters;
}();

void PutBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

std::uint16_t GetBigEndian(std::span<const std::uint8_t> bytes, std::size_t at) noexcept {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

}  // namespace

std::span<const std::uint8_t> EchoPayload() noexcept { return Payload; }

std::vector<std::uint8_t> EchoRequest(bool ipv6, std::uint16_t identifier, std::uint16_t sequence) {
    std::vector<std::uint8_t> message(HeaderSize + PayloadSize);
    message[0] = ipv6 ? EchoRequestV6 : EchoRequestV4;
    PutBigEndian(message, 4, identifier);
    PutBigEndian(message, 6, sequence);
    std::ranges::copy(Payload, message.begin() + HeaderSize);
    if (!ipv6) PutBigEndian(message, 2, InternetChecksum(message));
    return message;
}

std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes) noexcept {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) sum += GetBigEndian(bytes, i);
    if (bytes.size() % 2 != 0) sum += static_cast<std::uint32_t>(bytes.back()) << 8;
    while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

std::optional<IcmpHeader> ReadHeader(std::span<const std::uint8_t> message) noexcept {
    if (message.size() < HeaderSize) return std::nullopt;
    return IcmpHeader{.Type = message[0],
                      .Code = message[1],
                      .Identifier = GetBigEndian(message, 4),
                      .Sequence = GetBigEndian(message, 6)};
}

std::optional<std::span<const std::uint8_t>> SkipIpv4Header(std::span<const std::uint8_t> packet) noexcept {
    if (packet.empty()) return std::nullopt;
    const std::size_t headerLength = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
    if (headerLength < 20 || packet.size() < headerLength) return std::nullopt;
    return packet.subspan(headerLength);
}

}  // namespace wrenhold::ondrel::wire
