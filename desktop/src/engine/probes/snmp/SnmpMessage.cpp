#include "engine/probes/snmp/SnmpMessage.h"

#include <array>

#include <fmt/format.h>

#include "engine/project/OndrelException.h"

namespace wrenhold::ondrel {
namespace {

constexpr std::int64_t V2cVersion = 1;
constexpr std::size_t PduParts = 4;
constexpr std::array<std::uint8_t, 2> NullValue{SnmpTag::Null, 0x00};

}  // namespace

BerBytes SnmpMessage::Request(std::uint8_t type, std::int32_t requestId, std::span<const std::string> oids,
                              std::int32_t nonRepeaters, std::int32_t maxRepetitions) {
    std::vector<BerBytes> bindings;
    bindings.reserve(oids.size());
    for (const auto& oid : oids) {
        auto binding = BerWriter::ObjectId(oid);
        binding.insert(binding.end(), NullValue.begin(), NullValue.end());
        bindings.push_back(BerWriter::Element(SnmpTag::Sequence, binding));
    }
    const bool bulk = type == SnmpPduType::GetBulkRequest;
    const std::array<BerBytes, 4> fields{
        BerWriter::Integer(requestId),
        BerWriter::Integer(bulk ? nonRepeaters : 0),
        BerWriter::Integer(bulk ? maxRepetitions : 0),
        BerWriter::Constructed(SnmpTag::Sequence, bindings),
    };
    return BerWriter::Constructed(type, fields);
}

SnmpPdu SnmpMessage::ReadPdu(const BerElement& element) {
    const auto parts = BerReader::Children(element);
    if (parts.size() < PduParts) {
        throw OndrelException("The device's answer has a PDU with too few parts.");
    }
    SnmpPdu pdu;
    for (const auto& binding : BerReader::Expect(parts[3], SnmpTag::Sequence, 0, "list of values")) {
        const auto pair = BerReader::Expect(binding, SnmpTag::Sequence, 2, "value");
        pdu.Bindings.push_back(SnmpBinding{BerReader::ObjectId(pair[0]), ReadValue(pair[1])});
    }
    pdu.RequestId = Integer32(parts[0]);
    pdu.ErrorStatus = Integer32(parts[1]);
    pdu.ErrorIndex = Integer32(parts[2]);
    pdu.Type = element.Tag;
    return pdu;
}

SnmpValue SnmpMessage::ReadValue(const BerElement& element) {
    SnmpValue value;
    value.Tag = element.Tag;
    switch (element.Tag) {
        case SnmpTag::Integer: value.Number = BerReader::Integer(element); break;
        case SnmpTag::ObjectId: value.Oid = BerReader::ObjectId(element); break;
        case SnmpTag::Counter32:
        case SnmpTag::Gauge32:
        case SnmpTag::TimeTicks:
        case SnmpTag::Counter64: value.Unsigned = BerReader::Unsigned(element); break;
        default: value.Bytes.emplace(element.Content.begin(), element.Content.end()); break;
    }
    return value;
}

std::int32_t SnmpMessage::Integer32(const BerElement& element) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(BerReader::Integer(element)));
}

BerBytes SnmpMessage::Community(std::string_view community, std::span<const std::uint8_t> pdu) {
    const std::array<BerBytes, 3> fields{
        BerWriter::Integer(V2cVersion),
        BerWriter::Text(community),
        BerBytes(pdu.begin(), pdu.end()),
    };
    return BerWriter::Constructed(SnmpTag::Sequence, fields);
}

SnmpPdu SnmpMessage::ReadCommunity(std::span<const std::uint8_t> datagram) {
    const auto message = BerReader::Read(datagram, 0).Element;
    const auto parts = BerReader::Expect(message, SnmpTag::Sequence, 3, "message");
    if (parts[0].Tag != SnmpTag::Integer || BerReader::Integer(parts[0]) != V2cVersion) {
        throw OndrelException("The device answered with another SNMP version than v2c.");
    }
    return ReadPdu(parts[2]);
}

std::string SnmpMessage::ErrorWords(std::int32_t errorStatus) {
    switch (errorStatus) {
        case 1: return "the answer would be too big";
        case 2: return "it has no such name";
        case 3: return "a value was wrong";
        case 5: return "it failed to answer";
        case 6: return "access to it is not allowed";
        case 16: return "the user is not allowed to read it";
        default: return fmt::format("error status {}", errorStatus);
    }
}

}  // namespace wrenhold::ondrel
