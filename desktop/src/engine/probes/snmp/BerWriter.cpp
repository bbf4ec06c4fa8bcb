#include "engine/probes/snmp/BerWriter.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "core/text/Text.h"
#include "engine/project/OndrelException.h"

namespace wrenhold::ondrel {
namespace {

constexpr std::uint8_t ObjectIdTag = 0x06;
constexpr std::uint8_t OctetStringTag = 0x04;

// The value big-endian in as few octets as it needs (at least one).
void AppendBigEndian(BerBytes& out, std::uint64_t value) {
    int octets = 1;
    while (octets < 8 && (value >> (8 * octets)) != 0) {
        ++octets;
    }
    for (int i = octets - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Base 128, most significant group first, bit 0x80 on every octet but the last.
void AppendSubidentifier(BerBytes& out, std::uint64_t value) {
    int groups = 1;
    while (groups < 10 && (value >> (7 * groups)) != 0) {
        ++groups;
    }
    for (int i = groups - 1; i >= 0; --i) {
        const auto group = static_cast<std::uint8_t>((value >> (7 * i)) & 0x7FU);
        out.push_back(i == 0 ? group : static_cast<std::uint8_t>(group | 0x80U));
    }
}

std::uint64_t ParseArc(std::string_view part, std::string_view dotted) {
    std::uint64_t value = 0;
    const auto* const end = part.data() + part.size();
    const auto [stop, error] = std::from_chars(part.data(), end, value);
    if (error == std::errc::result_out_of_range) {
        throw std::out_of_range(fmt::format(
            "The number {} in the object identifier {} is too large; each part must fit in 64 bits.", part, dotted));
    }
    if (part.empty() || error != std::errc() || stop != end) {
        throw std::invalid_argument(fmt::format(
            "The object identifier {} has the part \"{}\", which is not a whole number; write numbers joined by dots.",
            dotted, part));
    }
    return value;
}

std::vector<std::uint64_t> ParseArcs(std::string_view dotted) {
    std::string_view rest = text::Trim(dotted);
    while (rest.starts_with('.')) {
        rest.remove_prefix(1);
    }
    std::vector<std::uint64_t> arcs;
    while (true) {
        const auto dot = rest.find('.');
        arcs.push_back(ParseArc(rest.substr(0, dot), dotted));
        if (dot == std::string_view::npos) {
            return arcs;
        }
        rest.remove_prefix(dot + 1);
    }
}

}  // namespace

BerBytes BerWriter::Element(std::uint8_t tag, std::span<const std::uint8_t> content) {
    BerBytes out;
    out.reserve(content.size() + 10);
    out.push_back(tag);
    if (content.size() < 0x80) {
        out.push_back(static_cast<std::uint8_t>(content.size()));
    } else {
        BerBytes length;
        AppendBigEndian(length, content.size());
        out.push_back(static_cast<std::uint8_t>(0x80U | length.size()));
        out.insert(out.end(), length.begin(), length.end());
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

BerBytes BerWriter::Constructed(std::uint8_t tag, std::span<const BerBytes> children) {
    BerBytes content;
    for (const auto& child : children) {
        content.insert(content.end(), child.begin(), child.end());
    }
    return Element(tag, content);
}

BerBytes BerWriter::Integer(std::int64_t value, std::uint8_t tag) {
    // Drop a leading octet while it only repeats the sign of the octet after it.
    const auto bits = static_cast<std::uint64_t>(value);
    int octets = 8;
    while (octets > 1) {
        const auto top = static_cast<std::uint8_t>(bits >> (8 * (octets - 1)));
        const bool nextNegative = ((bits >> (8 * (octets - 2) + 7)) & 1U) != 0;
        if (!((top == 0x00 && !nextNegative) || (top == 0xFF && nextNegative))) {
            break;
        }
        --octets;
    }
    BerBytes content;
    for (int i = octets - 1; i >= 0; --i) {
        content.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    return Element(tag, content);
}

BerBytes BerWriter::Text(std::string_view text) {
    const auto* const octets = reinterpret_cast<const std::uint8_t*>(text.data());
    return Element(OctetStringTag, std::span(octets, text.size()));
}

BerBytes BerWriter::ObjectId(std::string_view dotted) {
    const auto arcs = ParseArcs(dotted);
    if (arcs.size() < 2 || arcs[0] > 2 || (arcs[0] < 2 && arcs[1] > 39)) {
        throw OndrelException(fmt::format("{} is not an object identifier, such as 1.3.6.1.2.1.1.3.0.", dotted));
    }
    const std::uint64_t base = arcs[0] * 40;
    if (arcs[1] > std::numeric_limits<std::uint64_t>::max() - base) {
        throw std::out_of_range(fmt::format(
            "The second number of the object identifier {} is too large; it must fit in 64 bits with 80 added.",
            dotted));
    }
    BerBytes content;
    AppendSubidentifier(content, base + arcs[1]);
    for (std::size_t i = 2; i < arcs.size(); ++i) {
        AppendSubidentifier(content, arcs[i]);
    }
    return Element(ObjectIdTag, content);
}

}  // namespace wrenhold::ondrel
