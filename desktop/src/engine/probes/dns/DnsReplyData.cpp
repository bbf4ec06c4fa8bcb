// Reading names and record data out of a reply: the parts of DnsMessage that follow offsets
// taken from the reply itself, so every read is checked against the reply's end.
#include "engine/probes/dns/DnsMessage.h"

#include <arpa/inet.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>

#include "core/crypto/Sha256.h"
#include "core/text/Text.h"
#include "engine/project/OndrelException.h"

namespace wrenhold::ondrel {

namespace {

// Enough for any honest name; a pointer loop meets the limit instead of running forever.
constexpr int MaxPointers = 32;
constexpr std::uint8_t PointerMark = 0xC0;

[[noreturn]] void ThrowCutShort() { throw OndrelException("The resolver's answer was cut short in a name."); }

std::string Ipv6Text(std::span<const std::uint8_t> address) {
    std::array<char, INET6_ADDRSTRLEN> text{};
    ::inet_ntop(AF_INET6, address.data(), text.data(), text.size());
    return text.data();
}

// The character-strings of TXT data joined with nothing between them, each as UTF-8; a string
// whose length runs past the data keeps the bytes that are there.
std::string TxtText(std::span<const std::uint8_t> data) {
    std::string joined;
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t length = std::min<std::size_t>(data[at], data.size() - at - 1);
        const auto* start = reinterpret_cast<const char*>(data.data() + at + 1);
        joined += text::ToValidUtf8(std::string_view(start, length));
        at += 1 + length;
    }
    return joined;
}

}  // namespace

std::string DnsMessage::ReadName(std::span<const std::uint8_t> reply, std::size_t& position) {
    std::string name;
    std::size_t at = position;
    std::optional<std::size_t> afterFirstPointer;
    int pointers = 0;
    std::size_t octets = 1;  // the final zero
    while (true) {
        if (at >= reply.size()) ThrowCutShort();
        const std::uint8_t length = reply[at];
        if (length == 0) {
            ++at;
            break;
        }
        if ((length & PointerMark) == PointerMark) {
            if (at + 1 >= reply.size() || ++pointers > MaxPointers) {
                throw OndrelException("The resolver's answer has a name that can not be read.");
            }
            if (!afterFirstPointer) afterFirstPointer = at + 2;
            at = (static_cast<std::size_t>(length & ~PointerMark) << 8) | reply[at + 1];
            continue;
        }
        if (length > reply.size() - at - 1) ThrowCutShort();
        // Pointers can join labels from anywhere in the reply into a name far longer than DNS
        // allows; such a name is refused before it grows.
        octets += 1 + std::size_t{length};
        if (octets > MaxNameOctets) {
            throw OndrelException(fmt::format(
                "The resolver's answer has a name longer than {} bytes, which DNS does not allow.", MaxNameOctets));
        }
        if (!name.empty()) name += '.';
        for (const std::uint8_t byte : reply.subspan(at + 1, length)) {
            name += byte < 0x80 ? static_cast<char>(byte) : '?';
        }
        at += 1 + length;
    }
    position = afterFirstPointer.value_or(at);
    return name;
}

DnsRecord DnsMessage::Record(std::span<const std::uint8_t> reply, std::string name, DnsRecordType type,
                             std::int32_t ttl, std::size_t dataStart, std::size_t dataLength) {
    const std::span<const std::uint8_t> data = reply.subspan(dataStart, dataLength);
    DnsRecord record{.Name = std::move(name), .Type = type, .Ttl = ttl, .Data = {}, .Priority = 0};
    std::size_t position = dataStart;
    if (type == DnsRecordType::A && dataLength == 4) {
        record.Data = fmt::format("{}.{}.{}.{}", data[0], data[1], data[2], data[3]);
    } else if (type == DnsRecordType::AAAA && dataLength == 16) {
        record.Data = Ipv6Text(data);
    } else if (type == DnsRecordType::NS || type == DnsRecordType::CNAME) {
        record.Data = ReadName(reply, position);
    } else if (type == DnsRecordType::MX && dataLength >= 3) {
        record.Priority = (data[0] << 8) | data[1];
        position += 2;
        record.Data = ReadName(reply, position);
    } else if (type == DnsRecordType::TXT) {
        record.Data = TxtText(data);
    } else {
        record.Data = core::ToHex(data, true);
    }
    return record;
}

}  // namespace wrenhold::ondrel
