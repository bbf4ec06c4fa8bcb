#include <gtest/gtest.h>

#include <cstdint>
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
                    // Characters outside ASCII go as one question mark each, whatever their UTF-8 length.
                    NameCase{"b\xc3\xbc" "cher.de", {6, 'b', '?', 'c', 'h', 'e', 'r', 2, 'd', 'e', 0}},
                    NameCase{"\xe2\x82\xac\xf0\x9f\x98\x80.x", {2, '?', '?', 1, 'x', 0}}));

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

TEST(DnsMessageQuery, CountsALabelInCharactersSentNotInUtf8Bytes) {
    // 63 two-byte characters are 126 bytes of UTF-8 but 63 question marks on the wire.
    std::string label;
    for (int i = 0; i < 63; ++i) label += "\xc3\xa9";
    EXPECT_EQ(DnsMessage::Query(1, label, 1)[12], 63);
}

}  // namespace
}  // namespace wrenhold::ondrel::test
