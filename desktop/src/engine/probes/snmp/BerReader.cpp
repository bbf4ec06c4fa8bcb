#include "engine/probes/snmp/BerReader.h"

#include <iterator>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/project/OndrelException.h"

namespace wrenhold::ondrel {
namespace {

constexpr auto CutShort = "The device's answer was cut short.";
constexpr auto UnreadableLength = "The device's answer has a length that can not be read.";
constexpr std::size_t MaxLengthOctets = 4;
constexpr std::size_t MaxNumberOctets = 9;

[[noreturn]] void ThrowTooLarge() {
    throw std::out_of_range("The device's answer has a number too large for 64 bits.");
}

// The offset of a content position, carried as the 32-bit number the element keeps.
std::int32_t OffsetOf(std::int64_t base, std::size_t position) {
    const auto offset = base + static_cast<std::int64_t>(position);
    if (position > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) ||
        offset > std::numeric_limits<std::int32_t>::max()) {
        throw OndrelException(UnreadableLength);
    }
    return static_cast<std::int32_t>(offset);
}

}  // namespace

BerRead BerReader::Read(std::span<const std::uint8_t> buffer, std::size_t position) {
    if (position > buffer.size() || buffer.size() - position < 2) {
        throw OndrelException(CutShort);
    }
    const std::uint8_t tag = buffer[position];
    const std::uint8_t first = buffer[position + 1];
    std::size_t at = position + 2;
    std::int64_t length = first;
    if (first >= 0x80) {
        const std::size_t count = first & 0x7FU;
        if (count == 0 || count > MaxLengthOctets || buffer.size() - at < count) {
            throw OndrelException(UnreadableLength);
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            value = (value << 8) | buffer[at + i];
        }
        at += count;
        length = static_cast<std::int32_t>(value);  // a length with the top bit set is negative
    }
    if (length < 0 || static_cast<std::uint64_t>(length) > buffer.size() - at) {
        throw OndrelException(CutShort);
    }
    const auto size = static_cast<std::size_t>(length);
    return BerRead{BerElement{tag, OffsetOf(0, at), buffer.subspan(at, size)}, at + size};
}

std::vector<BerElement> BerReader::Children(const BerElement& element) {
    std::vector<BerElement> children;
    std::size_t position = 0;
    while (position < element.Content.size()) {
        auto [child, next] = Read(element.Content, position);
        child.Offset = OffsetOf(element.Offset, static_cast<std::size_t>(child.Offset));
        children.push_back(child);
        position = next;
    }
    return children;
}

std::vector<BerElement> BerReader::Expect(const BerElement& element, std::uint8_t tag, std::size_t minimum,
                                          std::string_view what) {
    if (element.Tag != tag) {
        throw OndrelException(fmt::format("The device's answer has no {} where it should.", what));
    }
    auto children = Children(element);
    if (children.size() < minimum) {
        throw OndrelException(fmt::format("The device's answer has a {} with too few parts.", what));
    }
    return children;
}

std::int64_t BerReader::Integer(const BerElement& element) {
    const auto content = element.Content;
    if (content.empty() || content.size() > MaxNumberOctets) {
        throw OndrelException("The device's answer has an integer that can not be read.");
    }
    const bool negative = (content[0] & 0x80U) != 0;
    auto digits = content;
    if (content.size() == MaxNumberOctets) {
        // Nine octets fit only when the first one repeats the sign of the second.
        const bool nextNegative = (content[1] & 0x80U) != 0;
        if (content[0] != (nextNegative ? 0xFF : 0x00)) {
            ThrowTooLarge();
        }
        digits = content.subspan(1);
    }
    std::uint64_t value = negative ? std::numeric_limits<std::uint64_t>::max() : 0;
    for (const auto octet : digits) {
        value = (value << 8) | octet;
    }
    return static_cast<std::int64_t>(value);
}

std::uint64_t BerReader::Unsigned(const BerElement& element) {
    const auto content = element.Content;
    if (content.empty() || content.size() > MaxNumberOctets) {
        throw OndrelException("The device's answer has a counter that can not be read.");
    }
    if (content.size() == MaxNumberOctets && content[0] != 0) {
        ThrowTooLarge();
    }
    std::uint64_t value = 0;
    for (const auto octet : content) {
        value = (value << 8) | octet;
    }
    return value;
}

std::string BerReader::ObjectId(const BerElement& element) {
    std::string dotted;
    std::uint64_t subidentifier = 0;
    bool first = true;
    for (const auto octet : element.Content) {
        if (subidentifier > (std::numeric_limits<std::uint64_t>::max() >> 7)) {
            ThrowTooLarge();
        }
        subidentifier = (subidentifier << 7) | (octet & 0x7FU);
        if ((octet & 0x80U) != 0) {
            continue;
        }
        if (first) {
            // The first subidentifier holds two arcs: 40 × first + second, where only arc 2 goes past 39.
            const bool two = subidentifier >= 80;
            dotted = fmt::format("{}.{}", two ? 2 : subidentifier / 40, two ? subidentifier - 80 : subidentifier % 40);
            first = false;
        } else {
            fmt::format_to(std::back_inserter(dotted), ".{}", subidentifier);
        }
        subidentifier = 0;
    }
    return dotted;
}

}  // namespace wrenhold::ondrel
