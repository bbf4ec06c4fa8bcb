#include "engine/probes/snmp/SnmpMessage.h"

#include "engine/probes/snmp/SnmpTesting.h"
#include "engine/project/OndrelException.h"

#include <gtest/gtest.h>

#include <stdexcept>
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

BerBytes Binding(std::string_view oid, const BerBytes& value) {
    return Seq({BerWriter::ObjectId(oid), value});
}

BerBytes Response(const std::vector<BerBytes>& bindings) {
    return Build(SnmpPduType::Response, {Int(7), Int(0), Int(0), Seq(bindings)});
}

BerBytes V2c(const BerBytes& pdu) {
    return Seq({Int(1), BerWriter::Text("public"), pdu});
}

TEST(SnmpMessageTest, AV2cGetIsWrittenOctetByOctet) {
    const std::vector<std::string> oids{"1.3.6.1.2.1.1.5.0"};
    const auto pdu = SnmpMessage::Request(SnmpPduType::GetRequest, 0x1234, oids, 0, 0);
    const auto message = SnmpMessage::Community("public", pdu);
    const auto expected = Hex(
        "30 27"                              // message
        "02 01 01"                           // version: v2c
        "04 06 70 75 62 6C 69 63"            // community "public"
        "A0 1A"                              // GetRequest
        "02 02 12 34"                        // request-id
        "02 01 00 02 01 00"                  // error-status, error-index
        "30 0E 30 0C"                        // bindings, one binding
        "06 08 2B 06 01 02 01 01 05 00 05 00");  // sysName.0 and NULL
    EXPECT_EQ(message, expected);
}

TEST(SnmpMessageTest, OnlyGetBulkCarriesNonRepeatersAndMaxRepetitions) {
    const std::vector<std::string> oids{"1.3.6.1.2.1.2.2.1.2", ".1.3.6.1.2.1.1.3.0"};
    const auto get = SnmpMessage::Request(SnmpPduType::GetRequest, 9, oids, 3, 9);
    const auto bulk = SnmpMessage::Request(SnmpPduType::GetBulkRequest, 9, oids, 3, 9);
    const auto bindings = Seq({Binding("1.3.6.1.2.1.2.2.1.2", Hex("05 00")), Binding("1.3.6.1.2.1.1.3.0", Hex("05 00"))});
    EXPECT_EQ(get, Build(0xA0, {Int(9), Int(0), Int(0), bindings}));
    EXPECT_EQ(bulk, Build(0xA5, {Int(9), Int(3), Int(9), bindings}));
    EXPECT_EQ(SnmpMessage::Request(SnmpPduType::GetRequest, -1, {}, 0, 0), Hex("A0 0B 02 01 FF 02 01 00 02 01 00 30 00"));
}

TEST(SnmpMessageTest, ARequestForATextThatIsNoOidIsRefused) {
    const std::vector<std::string> oids{"1.40"};
    EXPECT_EQ(RefusalOf([&] { (void)SnmpMessage::Request(SnmpPduType::GetRequest, 1, oids, 0, 0); }),
              "1.40 is not an object identifier, such as 1.3.6.1.2.1.1.3.0.");
}

TEST(SnmpMessageTest, AV2cAnswerIsReadWithEveryKindOfValue) {
    const auto answer = V2c(Response({
        Binding("1.3.6.1.2.1.1.5.0", BerWriter::Text("router")),
        Binding("1.3.6.1.2.1.1.3.0", Hex("43 05 00 FF FF FF FF")),
        Binding("1.3.6.1.2.1.1.7.0", Int(-3)),
        Binding("1.3.6.1.2.1.1.2.0", BerWriter::ObjectId("1.3.6.1.4.1.8072.3.2.10")),
        Binding("1.3.6.1.2.1.4.20.1.1.0", Hex("40 04 7F 00 00 01")),
        Binding("1.3.6.1.2.1.31.1.1.1.6.1", Hex("46 09 00 FF FF FF FF FF FF FF FF")),
        Binding("1.3.6.1.2.1.1.9.0", Hex("80 00")),
        Binding("1.3.6.1.2.1.1.1.0", Hex("05 00")),
        Binding("1.3.6.1.4.1.2021.10.1.6.1", Hex("44 04 9F 78 04 3F")),
    }));
    const auto pdu = SnmpMessage::ReadCommunity(answer);
    EXPECT_EQ(pdu.Type, SnmpPduType::Response);
    EXPECT_EQ(pdu.RequestId, 7);
    ASSERT_EQ(pdu.Bindings.size(), 9U);
    EXPECT_EQ(pdu.Bindings[0].Oid, "1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(pdu.Bindings[0].Value.Bytes, Hex("72 6F 75 74 65 72"));
    EXPECT_EQ(pdu.Bindings[1].Value.Unsigned, 4294967295U);
    EXPECT_EQ(pdu.Bindings[2].Value.Number, -3);
    EXPECT_EQ(pdu.Bindings[3].Value.Oid, "1.3.6.1.4.1.8072.3.2.10");
    EXPECT_EQ(pdu.Bindings[4].Value.Words(), "127.0.0.1");
    EXPECT_EQ(pdu.Bindings[5].Value.Unsigned, 18446744073709551615U);
    EXPECT_TRUE(pdu.Bindings[6].Value.Missing());
    EXPECT_EQ(pdu.Bindings[7].Value.Bytes, std::vector<std::uint8_t>{});
    EXPECT_EQ(pdu.Bindings[8].Value.Bytes, Hex("9F 78 04 3F"));
    // Exactly one member is set, chosen by the tag.
    const auto& ticks = pdu.Bindings[1].Value;
    EXPECT_EQ(ticks.Tag, SnmpTag::TimeTicks);
    EXPECT_FALSE(ticks.Number || ticks.Bytes || ticks.Oid);
}

TEST(SnmpMessageTest, AnswersKeepTheirPduTypeCommunityAndFieldsCutTo32Bits) {
    const auto pdu = SnmpMessage::ReadCommunity(
        Seq({Int(1), BerWriter::Text("another"),
             Build(0xA8, {Hex("02 05 01 00 00 00 05"), Int(2), Int(0x1FFFFFFFF), Seq({})})}));
    EXPECT_EQ(pdu.Type, 0xA8);
    EXPECT_EQ(pdu.RequestId, 5);
    EXPECT_EQ(pdu.ErrorStatus, 2);
    EXPECT_EQ(pdu.ErrorIndex, -1);
    EXPECT_TRUE(pdu.Bindings.empty());
}

TEST(SnmpMessageTest, MalformedV2cAnswersAreRefusedInTheUsersWords) {
    struct Case {
        const char* Name;
        BerBytes Datagram;
        const char* Message;
    };
    const auto good = Response({Binding("1.3.6.1.2.1.1.5.0", BerWriter::Text("router"))});
    const auto whole = V2c(good);
    const auto bindings = Seq({Binding("1.3.6.1.2.1.1.5.0", Hex("05 00"))});
    const Case cases[] = {
        {"empty", {}, "The device's answer was cut short."},
        {"cut short", BerBytes(whole.begin(), whole.end() - 3), "The device's answer was cut short."},
        {"length beyond the datagram", Hex("30 84 7F FF FF FF 02 01 01"), "The device's answer was cut short."},
        {"indefinite length", Hex("30 80 02 01 01 00 00"), "The device's answer has a length that can not be read."},
        {"not a sequence", Build(0x31, {Int(1), BerWriter::Text("public"), good}),
         "The device's answer has no message where it should."},
        {"two parts", Seq({Int(1), BerWriter::Text("public")}), "The device's answer has a message with too few parts."},
        {"SNMPv1", Seq({Int(0), BerWriter::Text("public"), good}),
         "The device answered with another SNMP version than v2c."},
        {"SNMPv3", Seq({Int(3), BerWriter::Text("public"), good}),
         "The device answered with another SNMP version than v2c."},
        {"version as text", Seq({Hex("04 01 01"), BerWriter::Text("public"), good}),
         "The device answered with another SNMP version than v2c."},
        {"version of no octets", Seq({Hex("02 00"), BerWriter::Text("public"), good}),
         "The device's answer has an integer that can not be read."},
        {"PDU of three parts", V2c(Build(0xA2, {Int(7), Int(0), Int(0)})),
         "The device's answer has a PDU with too few parts."},
        {"PDU that is not constructed", V2c(BerWriter::Integer(7)), "The device's answer was cut short."},
        {"PDU whose content ends inside an element", V2c(Hex("A2 04 02 01 07 02")),
         "The device's answer was cut short."},
        {"values in a SET", V2c(Build(0xA2, {Int(7), Int(0), Int(0), Build(0x31, {})})),
         "The device's answer has no list of values where it should."},
        {"values as text", V2c(Build(0xA2, {Int(7), Int(0), Int(0), BerWriter::Text("x")})),
         "The device's answer has no list of values where it should."},
        {"value with only an OID", V2c(Response({Seq({BerWriter::ObjectId("1.3.6.1.2.1.1.5.0")})})),
         "The device's answer has a value with too few parts."},
        {"binding that is no sequence", V2c(Response({BerWriter::ObjectId("1.3.6.1.2.1.1.5.0")})),
         "The device's answer has no value where it should."},
        {"binding list whose length overruns the PDU", V2c(Hex("A2 0B 02 01 07 02 01 00 02 01 00 30 09")),
         "The device's answer was cut short."},
        {"request-id of ten octets", V2c(Build(0xA2, {Hex("02 0A 00 00 00 00 00 00 00 00 00 07"), Int(0), Int(0), bindings})),
         "The device's answer has an integer that can not be read."},
        {"error status of no octets", V2c(Build(0xA2, {Int(7), Hex("02 00"), Int(0), bindings})),
         "The device's answer has an integer that can not be read."},
        {"counter of ten octets", V2c(Response({Binding("1.3.6.1.2.1.1.3.0", Hex("41 0A 00 00 00 00 00 00 00 00 00 01"))})),
         "The device's answer has a counter that can not be read."},
        {"counter of no octets", V2c(Response({Binding("1.3.6.1.2.1.1.3.0", Hex("46 00"))})),
         "The device's answer has a counter that can not be read."},
        {"integer value of no octets", V2c(Response({Binding("1.3.6.1.2.1.1.7.0", Hex("02 00"))})),
         "The device's answer has an integer that can not be read."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RefusalOf([&] { (void)SnmpMessage::ReadCommunity(c.Datagram); }), c.Message) << c.Name;
    }
}

TEST(SnmpMessageTest, NumbersBeyond64BitsAreThePlatformsOverflow) {
    const auto huge = V2c(Response({Binding("1.3.6.1.2.1.1.3.0", Hex("46 09 01 00 00 00 00 00 00 00 00"))}));
    EXPECT_THROW((void)SnmpMessage::ReadCommunity(huge), std::out_of_range);
}

TEST(SnmpMessageTest, ErrorStatusesAreWorded) {
    struct Case {
        std::int32_t Status;
        const char* Words;
    };
    const Case cases[] = {
        {1, "the answer would be too big"},
        {2, "it has no such name"},
        {3, "a value was wrong"},
        {4, "error status 4"},
        {5, "it failed to answer"},
        {6, "access to it is not allowed"},
        {16, "the user is not allowed to read it"},
        {0, "error status 0"},
        {-7, "error status -7"},
        {18, "error status 18"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SnmpMessage::ErrorWords(c.Status), c.Words) << c.Status;
    }
}

}  // namespace
}  // namespace wrenhold::ondrel
