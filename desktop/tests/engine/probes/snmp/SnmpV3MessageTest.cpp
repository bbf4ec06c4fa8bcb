#include "engine/probes/snmp/SnmpV3Message.h"

#include "engine/probes/snmp/SnmpMessage.h"
#include "engine/probes/snmp/SnmpTesting.h"
#include "engine/probes/snmp/SnmpUsm.h"
#include "engine/project/OndrelException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using testing::Hex;
using testing::RefusalOf;

BerBytes Build(std::uint8_t tag, const std::vector<BerBytes>& parts) {
    return BerWriter::Constructed(tag, parts);
}

BerBytes Seq(const std::vector<BerBytes>& parts) {
    return Build(0x30, parts);
}

BerBytes Int(std::int64_t value) {
    return BerWriter::Integer(value);
}

BerBytes Octets(const std::vector<std::uint8_t>& octets) {
    return BerWriter::Element(0x04, octets);
}

const std::vector<std::uint8_t> EngineId = Hex("80 00 1F 88 80 5A 2B 3C 4D 00 00 00 00");

BerBytes ScopedPdu(const BerBytes& pdu) {
    return Seq({Octets(EngineId), Octets({}), pdu});
}

// An unsigned, unencrypted answer from the device's engine carrying the given security parameters.
BerBytes Answer(const BerBytes& header, const BerBytes& security, const BerBytes& data) {
    return Seq({Int(3), header, Octets(security), data});
}

BerBytes Header(std::int64_t messageId, std::uint8_t flags) {
    return Seq({Int(messageId), Int(65507), Octets({flags}), Int(3)});
}

BerBytes Security(std::int64_t boots, std::int64_t time) {
    return Seq({Octets(EngineId), Int(boots), Int(time), BerWriter::Text("monitor"), Octets({}), Octets({})});
}

BerBytes Report(std::string_view oid) {
    return Build(0xA8, {Int(77), Int(0), Int(0), Seq({Seq({BerWriter::ObjectId(oid), Hex("41 01 01")})})});
}

TEST(SnmpV3MessageTest, ADiscoveryRequestIsWrittenOctetByOctet) {
    const auto pdu = SnmpMessage::Request(SnmpPduType::GetRequest, 0x4A69, {}, 0, 0);
    const auto scoped = Seq({Octets({}), Octets({}), pdu});
    const auto written = SnmpV3Message::Write(
        V3Fields{.MessageId = 0x4A69, .Flags = SnmpV3Flag::Reportable, .Data = scoped, .EngineId = {}, .Boots = 0,
                 .Time = 0, .UserName = "", .SignatureLength = 0, .PrivacyParameters = {}});
    const auto expected = Hex(
        "30 3A"
        "02 01 03"                                // msgVersion 3
        "30 0F 02 02 4A 69 02 03 00 FF E3"        // msgID, msgMaxSize 65507
        "04 01 04 02 01 03"                       // msgFlags reportable, user-based security
        "04 10 30 0E"                             // security parameters in an OCTET STRING
        "04 00 02 01 00 02 01 00 04 00 04 00 04 00"  // no engine, boots 0, time 0, no user, no signature, no salt
        "30 12 04 00 04 00"                       // ScopedPDU: no context engine, no context name
        "A0 0C 02 02 4A 69 02 01 00 02 01 00 30 00");  // GetRequest without bindings
    EXPECT_EQ(written.Message, expected);
    EXPECT_EQ(written.SignatureOffset, 38);
}

TEST(SnmpV3MessageTest, AReportIsReadWithTheDevicesEngineAndWhereEachPartIs) {
    const auto datagram = Answer(Header(0x4A69, 0x00), Security(5, 1234), ScopedPdu(Report("1.3.6.1.6.3.15.1.1.4.0")));
    const auto read = SnmpV3Message::Read(datagram);
    EXPECT_EQ(read.MessageId, 0x4A69);
    EXPECT_EQ(read.Flags, 0x00);
    EXPECT_EQ(read.EngineId, EngineId);
    EXPECT_EQ(read.Boots, 5);
    EXPECT_EQ(read.Time, 1234);
    EXPECT_TRUE(read.Signature.empty());
    EXPECT_TRUE(read.Salt.empty());
    // The (empty) signature's content starts just after its own tag and length, at the salt's tag.
    ASSERT_GE(read.SignatureOffset, 2);
    EXPECT_EQ(datagram[static_cast<std::size_t>(read.SignatureOffset) - 2], 0x04);
    EXPECT_EQ(datagram[static_cast<std::size_t>(read.SignatureOffset) - 1], 0x00);
    EXPECT_EQ(read.Data.Tag, 0x30);
    EXPECT_EQ(read.Data.Content.data(), datagram.data() + read.Data.Offset);

    const auto scoped = BerReader::Expect(read.Data, 0x30, 3, "scoped PDU");
    const auto pdu = SnmpMessage::ReadPdu(scoped[2]);
    EXPECT_EQ(pdu.Type, SnmpPduType::Report);
    ASSERT_EQ(pdu.Bindings.size(), 1U);
    EXPECT_EQ(pdu.Bindings[0].Oid, "1.3.6.1.6.3.15.1.1.4.0");
}

TEST(SnmpV3MessageTest, FieldsBeyond32BitsAreCutAndAnEmptyFlagsOctetStringReadsAsNoFlags) {
    const auto header = Seq({Int(0x100000009), Int(65507), Octets({}), Int(3)});
    const auto read = SnmpV3Message::Read(Answer(header, Security(-1, 0x7FFFFFFF), ScopedPdu(Report("1.3"))));
    EXPECT_EQ(read.MessageId, 9);
    EXPECT_EQ(read.Flags, 0);
    EXPECT_EQ(read.Boots, -1);
    EXPECT_EQ(read.Time, 0x7FFFFFFF);
}

TEST(SnmpV3MessageTest, TheSignatureOffsetWrittenIsWhereTheReaderFindsTheSignature) {
    struct Case {
        const char* Name;
        std::size_t EngineLength;
        std::size_t UserLength;
        std::size_t SignatureLength;
        std::size_t DataLength;
    };
    // Long engine ids, user names and data move the signature behind long-form lengths.
    const Case cases[] = {
        {"short", 13, 7, 12, 30},
        {"long user", 13, 200, 24, 30},
        {"long engine", 32, 150, 48, 30},
        {"long data", 13, 7, 32, 70000},
        {"no signature", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> engine(c.EngineLength, 0x80);
        const std::string user(c.UserLength, 'u');
        const auto data = Octets(std::vector<std::uint8_t>(c.DataLength, 0xEE));
        const auto salt = Hex("00 00 00 01 02 03 04 05");
        const auto written = SnmpV3Message::Write(V3Fields{
            .MessageId = 1, .Flags = 0x07, .Data = data, .EngineId = engine, .Boots = 1, .Time = 2,
            .UserName = user, .SignatureLength = c.SignatureLength, .PrivacyParameters = salt});
        const auto read = SnmpV3Message::Read(written.Message);
        EXPECT_EQ(read.SignatureOffset, written.SignatureOffset) << c.Name;
        EXPECT_EQ(read.Signature, std::vector<std::uint8_t>(c.SignatureLength, 0)) << c.Name;
        EXPECT_EQ(read.EngineId, engine) << c.Name;
        EXPECT_EQ(read.Salt, salt) << c.Name;
        EXPECT_EQ(read.Flags, 0x07) << c.Name;
        EXPECT_EQ(read.Data.Content.size(), c.DataLength) << c.Name;
    }
}

TEST(SnmpV3MessageTest, ASignedMessageIsCheckedOverItsOctetsWithTheSignatureBlanked) {
    const auto key = SnmpUsm::LocalKey(SnmpAuth::Sha, "authpass123", EngineId);
    const auto scoped = ScopedPdu(SnmpMessage::Request(SnmpPduType::GetRequest, 5, {}, 0, 0));
    auto written = SnmpV3Message::Write(V3Fields{
        .MessageId = 5, .Flags = 0x05, .Data = scoped, .EngineId = EngineId, .Boots = 3, .Time = 400,
        .UserName = "monitor", .SignatureLength = SnmpUsm::SignatureLength(SnmpAuth::Sha), .PrivacyParameters = {}});
    const auto blank = written.Message;
    auto& sealed = written.Message;
    const auto signature = SnmpUsm::Sign(SnmpAuth::Sha, key.Get(), blank);
    std::ranges::copy(signature, sealed.begin() + written.SignatureOffset);

    const auto read = SnmpV3Message::Read(sealed);
    EXPECT_EQ(read.Signature, signature);
    EXPECT_EQ(SnmpV3Message::Unsigned(sealed, read), blank);
    EXPECT_TRUE(SnmpUsm::SignatureMatches(SnmpAuth::Sha, key.Get(), SnmpV3Message::Unsigned(sealed, read),
                                          read.Signature));

    // One changed octet anywhere in the message spoils it.
    auto changed = sealed;
    changed.back() ^= 0x01;
    const auto changedRead = SnmpV3Message::Read(changed);
    EXPECT_FALSE(SnmpUsm::SignatureMatches(SnmpAuth::Sha, key.Get(), SnmpV3Message::Unsigned(changed, changedRead),
                                           changedRead.Signature));
}

TEST(SnmpV3MessageTest, MalformedV3AnswersAreRefusedInTheUsersWords) {
    struct Case {
        const char* Name;
        BerBytes Datagram;
        const char* Message;
    };
    const auto header = Header(1, 0x00);
    const auto security = Security(1, 2);
    const auto data = ScopedPdu(Report("1.3.6.1.6.3.15.1.1.2.0"));
    const auto whole = Answer(header, security, data);
    const Case cases[] = {
        {"empty", {}, "The device's answer was cut short."},
        {"cut short", BerBytes(whole.begin(), whole.end() - 1), "The device's answer was cut short."},
        {"not a sequence", Build(0x31, {Int(3), header, Octets(security), data}),
         "The device's answer has no message where it should."},
        {"three parts", Seq({Int(3), header, Octets(security)}), "The device's answer has a message with too few parts."},
        {"v2c", Seq({Int(1), header, Octets(security), data}), "The device answered with another SNMP version than v3."},
        {"version as text", Seq({Octets({3}), header, Octets(security), data}),
         "The device answered with another SNMP version than v3."},
        {"header as text", Answer(Octets({1}), security, data), "The device's answer has no header where it should."},
        {"header of three parts", Answer(Seq({Int(1), Int(65507), Octets({0})}), security, data),
         "The device's answer has a header with too few parts."},
        {"message id of ten octets", Answer(Seq({Hex("02 0A 00 00 00 00 00 00 00 00 00 01"), Int(65507), Octets({0}), Int(3)}), security, data),
         "The device's answer has an integer that can not be read."},
        {"no security parameters", Answer(header, {}, data), "The device's answer was cut short."},
        {"security parameters in a SET", Answer(header, Build(0x31, {Octets(EngineId)}), data),
         "The device's answer has no security parameters where it should."},
        {"security parameters of five parts",
         Answer(header, Seq({Octets(EngineId), Int(1), Int(2), BerWriter::Text("u"), Octets({})}), data),
         "The device's answer has a security parameters with too few parts."},
        {"security parameters overrunning their string", Answer(header, Hex("30 20 04 00"), data),
         "The device's answer was cut short."},
        {"boots of no octets",
         Answer(header, Seq({Octets(EngineId), Hex("02 00"), Int(2), BerWriter::Text("u"), Octets({}), Octets({})}), data),
         "The device's answer has an integer that can not be read."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RefusalOf([&] { (void)SnmpV3Message::Read(c.Datagram); }), c.Message) << c.Name;
    }
}

}  // namespace
}  // namespace wrenhold::ondrel
