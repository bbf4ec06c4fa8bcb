#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/probes/snmp/BerReader.h"
#include "engine/probes/snmp/BerWriter.h"

// The v3 message of RFC 3412 with the user-based security parameters of RFC 3414, written and
// read without judging it: signing, checking and decrypting are the client's, through SnmpUsm.
namespace wrenhold::ondrel {

namespace SnmpV3Flag {
inline constexpr std::uint8_t Authenticated = 0x01;
inline constexpr std::uint8_t Private = 0x02;
inline constexpr std::uint8_t Reportable = 0x04;
}  // namespace SnmpV3Flag

// What is read from a v3 answer before it is checked. Data and the offsets refer to the datagram
// that was read, which must outlive this.
struct V3Read {
    std::int32_t MessageId = 0;
    std::uint8_t Flags = 0;
    std::vector<std::uint8_t> EngineId;
    std::int32_t Boots = 0;
    std::int32_t Time = 0;
    std::int32_t SignatureOffset = 0;  // where the signature's content starts in the datagram
    std::vector<std::uint8_t> Signature;
    std::vector<std::uint8_t> Salt;
    BerElement Data;  // the fourth part as it stands: the ScopedPDU, or an OCTET STRING of it encrypted

    friend bool operator==(const V3Read&, const V3Read&) = default;
};

// A v3 message as written, with the position of its signature's first octet.
struct V3Written {
    BerBytes Message;
    std::int32_t SignatureOffset = 0;

    friend bool operator==(const V3Written&, const V3Written&) = default;
};

// The fields of a v3 message to write; Data is already encoded (a plain ScopedPDU, or an OCTET
// STRING of the encrypted one) and goes in unchanged.
struct V3Fields {
    std::int32_t MessageId = 0;
    std::uint8_t Flags = 0;
    std::span<const std::uint8_t> Data;
    std::span<const std::uint8_t> EngineId;
    std::int32_t Boots = 0;
    std::int32_t Time = 0;
    std::string_view UserName;
    std::size_t SignatureLength = 0;  // zero octets are written in its place, to be signed over
    std::span<const std::uint8_t> PrivacyParameters;
};

class SnmpV3Message {
public:
    SnmpV3Message() = delete;

    [[nodiscard]] static V3Written Write(const V3Fields& fields);

    [[nodiscard]] static V3Read Read(std::span<const std::uint8_t> datagram);

    // A copy of the datagram with the signature read from it set to zero octets: what the
    // sender signed.
    [[nodiscard]] static std::vector<std::uint8_t> Unsigned(std::span<const std::uint8_t> datagram, const V3Read& read);
};

}  // namespace wrenhold::ondrel
