#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Writes the ASN.1 Basic Encoding Rules (ITU-T X.690) as far as SNMP needs them: single-octet
// tags, definite lengths, INTEGER, OCTET STRING, OBJECT IDENTIFIER and constructed types.
namespace wrenhold::ondrel {

using BerBytes = std::vector<std::uint8_t>;

class BerWriter {
public:
    BerWriter() = delete;

    // The tag octet, the length (short form below 128 octets, else long form with no leading zero
    // octet; never the indefinite form) and the content.
    [[nodiscard]] static BerBytes Element(std::uint8_t tag, std::span<const std::uint8_t> content);

    // An element whose content is the children's encodings concatenated in order.
    [[nodiscard]] static BerBytes Constructed(std::uint8_t tag, std::span<const BerBytes> children);

    // The value in its shortest two's complement big-endian form.
    [[nodiscard]] static BerBytes Integer(std::int64_t value, std::uint8_t tag = 0x02);

    // An OCTET STRING of the text's UTF-8 octets.
    [[nodiscard]] static BerBytes Text(std::string_view text);

    // An OBJECT IDENTIFIER from dotted text ("1.3.6.1.2.1.1.3.0"); white space around it and
    // leading dots are ignored. A part that is not a whole number fails with std::invalid_argument
    // (std::out_of_range beyond 64 bits); a text that is no identifier with OndrelException.
    [[nodiscard]] static BerBytes ObjectId(std::string_view dotted);
};

}  // namespace wrenhold::ondrel
