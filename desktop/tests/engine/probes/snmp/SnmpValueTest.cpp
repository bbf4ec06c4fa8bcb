#include "engine/probes/snmp/SnmpValue.h"

#include "engine/probes/snmp/SnmpTesting.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace wrenhold::ondrel {
namespace {

using testing::Hex;

SnmpValue OfBytes(std::uint8_t tag, std::vector<std::uint8_t> bytes) {
    SnmpValue value;
    value.Tag = tag;
    value.Bytes = std::move(bytes);
    return value;
}

SnmpValue OfText(std::string_view text) {
    return OfBytes(SnmpTag::OctetString, std::vector<std::uint8_t>(text.begin(), text.end()));
}

SnmpValue OfNumber(std::int64_t number) {
    SnmpValue value;
    value.Tag = SnmpTag::Integer;
    value.Number = number;
    return value;
}

SnmpValue OfUnsigned(std::uint8_t tag, std::uint64_t number) {
    SnmpValue value;
    value.Tag = tag;
    value.Unsigned = number;
    return value;
}

SnmpValue OfOid(std::string oid) {
    SnmpValue value;
    value.Tag = SnmpTag::ObjectId;
    value.Oid = std::move(oid);
    return value;
}

TEST(SnmpValueTest, MissingValuesAreTheFourTagsWithoutAValue) {
    for (const std::uint8_t tag : {SnmpTag::Null, SnmpTag::NoSuchObject, SnmpTag::NoSuchInstance, SnmpTag::EndOfMibView}) {
        EXPECT_TRUE(OfBytes(tag, {}).Missing()) << int{tag};
    }
    EXPECT_FALSE(OfText("").Missing());
    EXPECT_FALSE(OfNumber(0).Missing());
    EXPECT_FALSE(OfBytes(0x44, {}).Missing());
}

TEST(SnmpValueTest, NumbersComeFromIntegersCountersAndDecimalText) {
    struct Case {
        const char* Name;
        SnmpValue Value;
        std::optional<double> Number;
    };
    const Case cases[] = {
        {"integer", OfNumber(-3), -3.0},
        {"largest counter", OfUnsigned(SnmpTag::Counter64, std::numeric_limits<std::uint64_t>::max()), 18446744073709551615.0},
        {"time ticks", OfUnsigned(SnmpTag::TimeTicks, 4294967295U), 4294967295.0},
        {"text between blanks", OfText(" 42.5 "), 42.5},
        {"text with tab and line end", OfText("\t7\r\n"), 7.0},
        {"leading plus", OfText("+12"), 12.0},
        {"leading minus", OfText("-0.25"), -0.25},
        {"exponent", OfText("1.5e3"), 1500.0},
        {"signed exponent", OfText("2E-2"), 0.02},
        {"point first", OfText(".5"), 0.5},
        {"thousands separator", OfText("1,000"), std::nullopt},
        {"comma as the point", OfText("42,5"), std::nullopt},
        {"two signs", OfText("+-1"), std::nullopt},
        {"word", OfText("up"), std::nullopt},
        {"infinity", OfText("inf"), std::nullopt},
        {"not a number", OfText("nan"), std::nullopt},
        {"hexadecimal", OfText("0x1A"), std::nullopt},
        {"blank", OfText("  "), std::nullopt},
        {"trailing unit", OfText("12 %"), std::nullopt},
        {"object identifier", OfOid("1.3.6"), std::nullopt},
        {"octets of another tag", OfBytes(0x44, Hex("31")), std::nullopt},
        {"null", OfBytes(SnmpTag::Null, {}), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.Value.AsNumber(), c.Number) << c.Name;
    }
}

TEST(SnmpValueTest, WordsFollowTheValuesTag) {
    struct Case {
        const char* Name;
        SnmpValue Value;
        std::string Words;
    };
    SnmpValue octetsWithoutBytes;
    octetsWithoutBytes.Tag = SnmpTag::OctetString;
    SnmpValue oidWithoutText;
    oidWithoutText.Tag = SnmpTag::ObjectId;
    const Case cases[] = {
        {"text with trailing NULs", OfBytes(SnmpTag::OctetString, Hex("65 74 68 30 00 00")), "eth0"},
        {"control octets", OfBytes(SnmpTag::OctetString, Hex("00 01 FF")), "0001FF"},
        {"two lines", OfText("first\r\nsecond"), "first\r\nsecond"},
        {"text trimmed", OfText("  Rack 4 \t"), "Rack 4"},
        {"octet string without bytes", octetsWithoutBytes, ""},
        {"null", OfBytes(SnmpTag::Null, {}), "nothing"},
        {"object identifier", OfOid("1.3.6.1.4.1.8072"), "1.3.6.1.4.1.8072"},
        {"object identifier without text", oidWithoutText, ""},
        {"address", OfBytes(SnmpTag::IpAddress, Hex("C0 A8 01 01")), "192.168.1.1"},
        {"address of five octets", OfBytes(SnmpTag::IpAddress, Hex("C0 A8 01 01 05")), "C0A8010105"},
        {"counter64", OfUnsigned(SnmpTag::Counter64, 18446744073709551615U), "18446744073709551615"},
        {"negative integer", OfNumber(-42), "-42"},
        {"gauge", OfUnsigned(SnmpTag::Gauge32, 1000000), "1000000"},
        {"opaque", OfBytes(0x44, Hex("9F 78 04 3F")), "9F78043F"},
        {"no such object", OfBytes(SnmpTag::NoSuchObject, {}), "no such object"},
        {"no such instance", OfBytes(SnmpTag::NoSuchInstance, {}), "no such instance"},
        {"end of the MIB", OfBytes(SnmpTag::EndOfMibView, {}), "end of the MIB"},
        {"made up for a missing binding", SnmpValue{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.Value.Words(), c.Words) << c.Name;
    }
}

TEST(SnmpValueTest, TextShowsTextAndOtherwiseEveryOctetInHexadecimal) {
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Octets;
        std::string Words;
    };
    const Case cases[] = {
        {"empty", {}, ""},
        {"only NULs", Hex("00 00"), ""},
        {"UTF-8", Hex("C3 A9 74 C3 A9"), "\xC3\xA9t\xC3\xA9"},
        {"a NUL inside", Hex("61 00 62"), "610062"},
        {"delete", Hex("61 7F"), "617F"},
        {"C1 control", Hex("61 C2 85"), "61C285"},
        {"escape, trailing NUL kept in hexadecimal", Hex("1B 00"), "1B00"},
        {"broken UTF-8 shown replaced", Hex("61 FF"), "a\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SnmpValue::Text(c.Octets), c.Words) << c.Name;
    }
}

}  // namespace
}  // namespace wrenhold::ondrel
