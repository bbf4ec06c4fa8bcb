#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Takes apart what BerWriter writes. Every malformed input fails with an OndrelException in the
// user's words; no operation reads outside the buffer it was given. The reader never descends on
// its own: Children reads one level, so how deep a datagram is walked is up to the caller.
namespace wrenhold::ondrel {

// One element read from a buffer. Offset is the position of the first content octet counted
// from the start of the datagram, which a signature check needs to find the octets it blanks.
struct BerElement {
    std::uint8_t Tag = 0;
    std::int32_t Offset = 0;
    std::span<const std::uint8_t> Content;  // a view into the buffer that was read

    [[nodiscard]] bool Constructed() const noexcept { return (Tag & 0x20U) != 0; }

    friend bool operator==(const BerElement& a, const BerElement& b) {
        return a.Tag == b.Tag && a.Offset == b.Offset && std::ranges::equal(a.Content, b.Content);
    }
};

// An element and the position just after it.
struct BerRead {
    BerElement Element;
    std::size_t Next = 0;

    friend bool operator==(const BerRead&, const BerRead&) = default;
};

class BerReader {
public:
    BerReader() = delete;

    // The element starting at the position; octets after it are not looked at.
    [[nodiscard]] static BerRead Read(std::span<const std::uint8_t> buffer, std::size_t position);

    // The elements that make up the element's content, in order, each with its absolute Offset.
    [[nodiscard]] static std::vector<BerElement> Children(const BerElement& element);

    // The children of an element that must carry exactly this tag and at least `minimum` parts;
    // `what` names it in the message ("message", "list of values").
    [[nodiscard]] static std::vector<BerElement> Expect(const BerElement& element, std::uint8_t tag,
                                                        std::size_t minimum, std::string_view what);

    // The content as a two's complement number; std::out_of_range beyond 64 bits.
    [[nodiscard]] static std::int64_t Integer(const BerElement& element);

    // The content as an unsigned number (a counter); std::out_of_range beyond 64 bits.
    [[nodiscard]] static std::uint64_t Unsigned(const BerElement& element);

    // The content as dotted text; "" for an empty content.
    [[nodiscard]] static std::string ObjectId(const BerElement& element);
};

}  // namespace wrenhold::ondrel
