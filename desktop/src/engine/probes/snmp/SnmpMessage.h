#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/probes/snmp/BerReader.h"
#include "engine/probes/snmp/BerWriter.h"
#include "engine/probes/snmp/SnmpValue.h"

// Request PDUs and the v2c message (RFC 1901) written, answers read, and error statuses worded.
// Every malformed answer fails with an OndrelException in the user's words.
namespace wrenhold::ondrel {

namespace SnmpPduType {
inline constexpr std::uint8_t GetRequest = 0xA0;
inline constexpr std::uint8_t Response = 0xA2;
inline constexpr std::uint8_t GetBulkRequest = 0xA5;
inline constexpr std::uint8_t Report = 0xA8;
}  // namespace SnmpPduType

class SnmpMessage {
public:
    SnmpMessage() = delete;

    // A request PDU of the type, binding each OID to NULL in the order given. Non-repeaters and
    // max-repetitions are written only for a GetBulkRequest; every other type carries 0 and 0.
    [[nodiscard]] static BerBytes Request(std::uint8_t type, std::int32_t requestId, std::span<const std::string> oids,
                                          std::int32_t nonRepeaters, std::int32_t maxRepetitions);

    // The PDU in the element; its tag is kept as the type and not checked.
    [[nodiscard]] static SnmpPdu ReadPdu(const BerElement& element);

    // One value, kept as its tag says (numbers, counters, OIDs, otherwise a copy of the octets).
    [[nodiscard]] static SnmpValue ReadValue(const BerElement& element);

    // An INTEGER as the 32-bit field it fills, cut to its low 32 bits as a device's field would be.
    [[nodiscard]] static std::int32_t Integer32(const BerElement& element);

    // The v2c message: version 1, the community's UTF-8 octets and the PDU unchanged.
    [[nodiscard]] static BerBytes Community(std::string_view community, std::span<const std::uint8_t> pdu);

    // The PDU of a v2c answer. The answer's community is not compared.
    [[nodiscard]] static SnmpPdu ReadCommunity(std::span<const std::uint8_t> datagram);

    // The words for an answer's error status.
    [[nodiscard]] static std::string ErrorWords(std::int32_t errorStatus);
};

}  // namespace wrenhold::ondrel
