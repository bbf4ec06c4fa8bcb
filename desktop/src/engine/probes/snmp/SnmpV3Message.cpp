#include "engine/probes/snmp/SnmpV3Message.h"

#include <array>
#include <stdexcept>

#include "engine/probes/snmp/SnmpMessage.h"
#include "engine/probes/snmp/SnmpValue.h"
#include "engine/project/OndrelException.h"

namespace wrenhold::ondrel {
namespace {

constexpr std::int64_t V3Version = 3;
constexpr std::int64_t MaxMessageSize = 65507;  // the largest UDP payload over IPv4
constexpr std::int64_t UserBasedSecurityModel = 3;

std::size_t Size(const std::vector<BerBytes>& parts) noexcept {
    std::size_t size = 0;
    for (const auto& part : parts) {
        size += part.size();
    }
    return size;
}

std::vector<std::uint8_t> Copy(const BerElement& element) {
    return {element.Content.begin(), element.Content.end()};
}

}  // namespace

V3Written SnmpV3Message::Write(const V3Fields& fields) {
    const std::array<BerBytes, 4> header{
        BerWriter::Integer(fields.MessageId),
        BerWriter::Integer(MaxMessageSize),
        BerWriter::Element(SnmpTag::OctetString, std::array<std::uint8_t, 1>{fields.Flags}),
        BerWriter::Integer(UserBasedSecurityModel),
    };
    const std::vector<std::uint8_t> zeros(fields.SignatureLength, 0);
    // The security parameters before the signature, then the signature and the salt.
    const std::vector<BerBytes> beforeSignature{
        BerWriter::Element(SnmpTag::OctetString, fields.EngineId),
        BerWriter::Integer(fields.Boots),
        BerWriter::Integer(fields.Time),
        BerWriter::Text(fields.UserName),
    };
    const auto signature = BerWriter::Element(SnmpTag::OctetString, zeros);
    auto securityParts = beforeSignature;
    securityParts.push_back(signature);
    securityParts.push_back(BerWriter::Element(SnmpTag::OctetString, fields.PrivacyParameters));
    const auto security = BerWriter::Constructed(SnmpTag::Sequence, securityParts);
    const auto securityString = BerWriter::Element(SnmpTag::OctetString, security);

    const std::vector<BerBytes> parts{
        BerWriter::Integer(V3Version),
        BerWriter::Constructed(SnmpTag::Sequence, header),
        securityString,
        BerBytes(fields.Data.begin(), fields.Data.end()),
    };
    V3Written written;
    written.Message = BerWriter::Constructed(SnmpTag::Sequence, parts);

    // Each header is what an encoding holds beyond its content.
    const std::size_t outerHeader = written.Message.size() - Size(parts);
    const std::size_t stringHeader = securityString.size() - security.size();
    const std::size_t sequenceHeader = security.size() - Size(securityParts);
    const std::size_t signatureHeader = signature.size() - zeros.size();
    const std::size_t offset = outerHeader + parts[0].size() + parts[1].size() + stringHeader + sequenceHeader +
                               Size(beforeSignature) + signatureHeader;
    written.SignatureOffset = static_cast<std::int32_t>(offset);
    return written;
}

V3Read SnmpV3Message::Read(std::span<const std::uint8_t> datagram) {
    const auto message = BerReader::Read(datagram, 0).Element;
    const auto parts = BerReader::Expect(message, SnmpTag::Sequence, 4, "message");
    if (parts[0].Tag != SnmpTag::Integer || BerReader::Integer(parts[0]) != V3Version) {
        throw OndrelException("The device answered with another SNMP version than v3.");
    }
    const auto header = BerReader::Expect(parts[1], SnmpTag::Sequence, 4, "header");

    // The security parameters are a SEQUENCE encoded inside an OCTET STRING, so they are read
    // from its content and their positions moved by where that content starts.
    auto securityElement = BerReader::Read(parts[2].Content, 0).Element;
    securityElement.Offset += parts[2].Offset;
    const auto security = BerReader::Expect(securityElement, SnmpTag::Sequence, 6, "security parameters");

    V3Read read;
    read.MessageId = SnmpMessage::Integer32(header[0]);
    read.Flags = header[2].Content.empty() ? 0 : header[2].Content[0];
    read.EngineId = Copy(security[0]);
    read.Boots = SnmpMessage::Integer32(security[1]);
    read.Time = SnmpMessage::Integer32(security[2]);
    read.SignatureOffset = security[4].Offset;
    read.Signature = Copy(security[4]);
    read.Salt = Copy(security[5]);
    read.Data = parts[3];
    return read;
}

std::vector<std::uint8_t> SnmpV3Message::Unsigned(std::span<const std::uint8_t> datagram, const V3Read& read) {
    const auto offset = static_cast<std::size_t>(read.SignatureOffset);
    if (read.SignatureOffset < 0 || offset > datagram.size() || datagram.size() - offset < read.Signature.size()) {
        throw std::out_of_range("The signature read lies outside the datagram it is blanked in.");
    }
    std::vector<std::uint8_t> copy(datagram.begin(), datagram.end());
    std::fill_n(copy.begin() + read.SignatureOffset, read.Signature.size(), std::uint8_t{0});
    return copy;
}

}  // namespace wrenhold::ondrel
