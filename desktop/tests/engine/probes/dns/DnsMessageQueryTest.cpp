#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/probes/dns/DnsMessage.h"
#include "engine/project/OndrelException.h"

namespace wrenhold::ondrel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Header(std::uint16_t id) {
    return {static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id & 0xFF), 0x01, 0x00, 0x00, 0x01,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
}

Bytes Question(const Bytes& name, std::uint16_t type) {
    Bytes out = Header(0x1234);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), {static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type & 0xFF), 0x00, 0x01});
    return out;
}

TEST(DnsMessageQuery, WritesHeaderNameTypeAndClass) {
    const Bytes query = DnsMessage::Query(0x1234, "example.com.", 1);
    const Bytes expected = {0x12, 0x34, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 7,   'e',
                            'x',  'a',  'm',  'p',  'l',  'e',  3,    'c',  'o',  'm',  0,    0x00, 0x01, 0x00,
                            0x01};
    EXPECT_EQ(query, expected);
    EXPECT_EQ(query.size(), 29u);
}

struct NameCase {
    const char* Name;
    Bytes Encoded;
};

// Test names show the case's name.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.Name; }

class DnsMessageQueryName : public testing::TestWithParam<NameCase> {};

TEST_P(DnsMessageQueryName, EncodesTheName) {
    EXPECT_EQ(DnsMessage::Query(0x1234, GetParam().Name, 28), Question(GetParam().Encoded, 28));
}

INSTANTIATE_TEST_SUITE_P(
    Names, DnsMessageQueryName,
    testing::Values(NameCase{"a.b", {1, 'a', 1, 'b', 0}},
                    NameCase{"  .a..b.. \t", {1, 'a', 1, 'b', 0}},
                    NameCase{"", {0}},
                    NameCase{" . .. ", {0}},
                    NameCase{"a . b", {1, 'a', 1, 'b', 0}},
                    // A label outside ASCII goes as its IDNA A-label, in lower case; others stay as they are.
                    NameCase{"B\xc3\xbc" "cher.de",
                             {13, 'x', 'n', '-', '-', 'b', 'c', 'h', 'e', 'r', '-', 'k', 'v', 'a', 2, 'd', 'e', 0}},
                    NameCase{"_dmarc.Fa\xc3\x9f.X",
                             {6, '_', 'd', 'm', 'a', 'r', 'c', 10, 'x', 'n', '-', '-', 'f', 'a', '-', 'h', 'i', 'a', 1,
                              'X', 0}}));

TEST(DnsMessageQuery, TakesALabelOf63BytesAndRefusesOneOf64) {
    const std::string longest(63, 'a');
    const Bytes query = DnsMessage::Query(1, longest + ".com", 1);
    EXPECT_EQ(query[12], 63);
    EXPECT_EQ(query.size(), 12u + 1 + 63 + 1 + 3 + 1 + 4);

    const std::string tooLong(64, 'b');
    try {
        (void)DnsMessage::Query(1, "x." + tooLong + ".com", 1);
        FAIL() << "a 64-byte label was accepted";
    } catch (const OndrelException& e) {
        EXPECT_STREQ(e.what(), ("A DNS label can not be longer than 63 characters: " + tooLong).c_str());
    }
}

TEST(DnsMessageQuery, TakesANameOf253CharactersAndRefusesOneOf254) {
    // Three labels of 63 and one of 61 take 255 bytes on the wire with the final zero.
    const std::string label(63, 'a');
    const std::string longest = label + "." + label + "." + label + "." + std::string(61, 'b');
    ASSERT_EQ(longest.size(), 253u);
    EXPECT_EQ(DnsMessage::Query(1, longest + ".", 1).size(), 12u + 255 + 4);

    const std::string tooLong = longest + "b";
    try {
        (void)DnsMessage::Query(1, " " + tooLong + " ", 1);
        FAIL() << "a name of 256 bytes on the wire was accepted";
    } catch (const OndrelException& e) {
        EXPECT_STREQ(e.what(), ("A DNS name can not be longer than 253 characters: " + tooLong).c_str());
    }
}

TEST(DnsMessageQuery, CountsALabelInBytesSentNotInCharacters) {
    // 63 two-byte characters are 63 characters, but their A-label is far longer than 63 bytes.
    std::string label;
    for (int i = 0; i < 63; ++i) label += "\xc3\xa9";
    try {
        (void)DnsMessage::Query(1, "x." + label, 1);
        FAIL() << "a label over 63 bytes on the wire was accepted";
    } catch (const OndrelException& e) {
        EXPECT_STREQ(e.what(), ("A DNS label can not be longer than 63 characters: " + label).c_str());
    }
}

struct RefusedCase {
    const char* Name;
    const char* Message;
};

// Test names show the case's name.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.Name; }

class DnsMessageQueryRefused : public testing::TestWithParam<RefusedCase> {};

// A name that can not be written as a DNS name is refused in words, never sent with stand-ins.
TEST_P(DnsMessageQueryRefused, RefusesANameWithoutAnALabel) {
    try {
        (void)DnsMessage::Query(1, GetParam().Name, 1);
        FAIL() << "the name was accepted";
    } catch (const OndrelException& e) {
        EXPECT_STREQ(e.what(), GetParam().Message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, DnsMessageQueryRefused,
    testing::Values(
        RefusedCase{"snow\xe2\x98\x83.example",
                    "The name snow\xe2\x98\x83.example can not be written as a DNS name: its part \"snow\xe2\x98\x83\" is "
                    "not a valid international name (string contains a disallowed character). Check the name for a "
                    "character that does not belong in it."},
        RefusedCase{"-\xc3\xbc.example",
                    "The name -\xc3\xbc.example can not be written as a DNS name: its part \"-\xc3\xbc\" is not a valid "
                    "international name (string start/ends with forbidden hyphen). Check the name for a character that "
                    "does not belong in it."},
        // Bytes that are not UTF-8 have no A-label either.
        RefusedCase{"a\xff.example",
                    "The name a\xff.example can not be written as a DNS name: its part \"a\xff\" is not a valid "
                    "international name (string encoding error). Check the name for a character that does not belong "
                    "in it."}));

}  // namespace
}  // namespace wrenhold::ondrel::test
