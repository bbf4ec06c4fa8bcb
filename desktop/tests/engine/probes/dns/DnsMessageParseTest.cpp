#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/probes/dns/DnsMessage.h"
#include "engine/project/OndrelException.h"

namespace wrenhold::ondrel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A reply written byte by byte, as a resolver would send it.
class ReplyBytes {
public:
    ReplyBytes& U16(std::uint16_t value) {
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
        bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
        return *this;
    }
    ReplyBytes& U32(std::uint32_t value) { return U16(static_cast<std::uint16_t>(value >> 16)).U16(value & 0xFFFF); }
    ReplyBytes& Raw(std::initializer_list<std::uint8_t> raw) {
        bytes_.insert(bytes_.end(), raw);
        return *this;
    }
    ReplyBytes& Text(std::string_view text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    // A name in labels, ending in the zero byte.
    ReplyBytes& Name(std::initializer_list<std::string_view> labels) {
        for (const std::string_view label : labels) {
            bytes_.push_back(static_cast<std::uint8_t>(label.size()));
            Text(label);
        }
        return Raw({0});
    }
    ReplyBytes& Pointer(std::uint16_t offset) { return U16(static_cast<std::uint16_t>(0xC000 | offset)); }
    ReplyBytes& Header(std::uint16_t flags, std::uint16_t questions, std::uint16_t answers) {
        return U16(0xBEEF).U16(flags).U16(questions).U16(answers).U16(0).U16(0);
    }
    // Type, class IN, TTL and the data with its length; the owner name goes before.
    ReplyBytes& Fixed(std::uint16_t type, std::uint32_t ttl, const Bytes& data) {
        U16(type).U16(1).U32(ttl).U16(static_cast<std::uint16_t>(data.size()));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    [[nodiscard]] std::size_t Size() const { return bytes_.size(); }
    [[nodiscard]] const Bytes& Get() const { return bytes_; }

private:
    Bytes bytes_;
};

// A reply to "example.com" (the question at offset 12, so "example.com" can be pointed at as 0xC00C).
ReplyBytes Answering(std::uint16_t answers, std::uint16_t type, std::uint16_t flags = 0x8180) {
    ReplyBytes reply;
    reply.Header(flags, 1, answers).Name({"example", "com"}).U16(type).U16(1);
    return reply;
}

Bytes Of(std::initializer_list<std::uint8_t> bytes) { return Bytes(bytes); }

Bytes NameBytes(std::initializer_list<std::string_view> labels) {
    ReplyBytes name;
    name.Name(labels);
    return name.Get();
}

TEST(DnsMessageParse, ReadsTheHeader) {
    ReplyBytes reply;
    reply.Header(0x8183, 0, 0);  // response, RD, RA, NXDOMAIN
    const DnsAnswer answer = DnsMessage::Parse(reply.Get());
    EXPECT_EQ(answer.Id, 0xBEEF);
    EXPECT_EQ(answer.ResponseCode, 3);
    EXPECT_FALSE(answer.Truncated);
    EXPECT_TRUE(answer.Records.empty());

    ReplyBytes truncated;
    truncated.Header(0x8380, 0, 0);
    EXPECT_TRUE(DnsMessage::Parse(truncated.Get()).Truncated);
}

TEST(DnsMessageParse, NoSuchNameIsAnAnsweredLookup) {
    const DnsAnswer answer = DnsMessage::Parse(Answering(0, 1, 0x8183).Get());
    const DnsLookup lookup{.ResponseCode = answer.ResponseCode, .Records = answer.Records, .Problem = std::nullopt};
    EXPECT_TRUE(lookup.Answered());
    EXPECT_TRUE(lookup.NoSuchName());
    const DnsLookup failed{.ResponseCode = 0, .Records = {}, .Problem = "no reply"};
    EXPECT_FALSE(failed.Answered());
    EXPECT_FALSE(failed.NoSuchName());
}

struct RecordCase {
    const char* Title;
    std::uint16_t Type;
    Bytes Data;
    std::string Expected;
    std::int32_t Priority = 0;
};

// Test names show the case's title.
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.Title; }

class DnsMessageRecordData : public testing::TestWithParam<RecordCase> {};

TEST_P(DnsMessageRecordData, RendersTheData) {
    const RecordCase& c = GetParam();
    ReplyBytes reply = Answering(1, c.Type);
    reply.Pointer(12).Fixed(c.Type, 300, c.Data);
    const DnsAnswer answer = DnsMessage::Parse(reply.Get());
    ASSERT_EQ(answer.Records.size(), 1u);
    const DnsRecord expected{.Name = "example.com",
                             .Type = static_cast<DnsRecordType>(c.Type),
                             .Ttl = 300,
                             .Data = c.Expected,
                             .Priority = c.Priority};
    EXPECT_EQ(answer.Records[0], expected);
}

INSTANTIATE_TEST_SUITE_P(
    Types, DnsMessageRecordData,
    testing::Values(
        RecordCase{"A", 1, Of({192, 0, 2, 10}), "192.0.2.10"},
        RecordCase{"AOfFiveBytes", 1, Of({192, 0, 2, 10, 0xAB}), "C000020AAB"},
        RecordCase{"AAAA", 28, Of({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), "2001:db8::1"},
        RecordCase{"AAAAFull", 28, Of({0xFE, 0x80, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0xAB, 0xCD}),
                   "fe80:1:2:3:4:5:6:abcd"},
        RecordCase{"AAAAOfFourBytes", 28, Of({1, 2, 3, 4}), "01020304"},
        RecordCase{"CNAME", 5, NameBytes({"www", "example", "net"}), "www.example.net"},
        RecordCase{"NSCompressed", 2, Of({3, 'n', 's', '1', 0xC0, 12}), "ns1.example.com"},
        RecordCase{"MX", 15, Of({0x00, 0x0A, 4, 'm', 'a', 'i', 'l', 0xC0, 12}), "mail.example.com", 10},
        RecordCase{"MXHighPreference", 15, Of({0xFF, 0xFE, 0}), "", 65534},
        RecordCase{"MXOfTwoBytes", 15, Of({0x00, 0x0A}), "000A"},
        RecordCase{"TXTOfSeveralStrings", 16, Of({4, 'v', '=', 's', ' ', 3, 'p', 'f', '1', 2, ' ', '~'}), "v=s pf1 ~"},
        RecordCase{"TXTEmpty", 16, Of({}), ""},
        RecordCase{"TXTUtf8AndInvalidBytes", 16, Of({3, 0xC3, 0xA9, 0xFF}), "\xc3\xa9\xef\xbf\xbd"},
        RecordCase{"TXTStringRunningPastTheData", 16, Of({2, 'o', 'k', 9, 'c', 'u'}), "okcu"},
        RecordCase{"SOAAsHex", 6, Of({0xC0, 12, 0xC0, 12, 0, 0, 0, 1}), "C00CC00C00000001"},
        RecordCase{"UnknownType", 99, Of({0x0F, 0xA0}), "0FA0"},
        RecordCase{"UnknownEmpty", 65280, Of({}), ""}),
    [](const testing::TestParamInfo<RecordCase>& param) { return std::string(param.param.Title); });

TEST(DnsMessageParse, ReadsSeveralRecordsWithCompressedNamesInOrder) {
    ReplyBytes reply = Answering(3, 1);
    // The first answer's owner is "www" + pointer to "example.com"; the next ones point at it.
    const std::size_t www = reply.Size();
    reply.Raw({3, 'w', 'w', 'w'}).Pointer(12).Fixed(5, 60, Of({0xC0, 12}));
    reply.Pointer(static_cast<std::uint16_t>(www)).Fixed(1, 0x80000000u, Of({10, 0, 0, 1}));
    reply.Name({"other"}).Fixed(16, 0xFFFFFFFFu, Of({2, 'h', 'i'}));

    const DnsAnswer answer = DnsMessage::Parse(reply.Get());
    const std::vector<DnsRecord> expected = {
        {.Name = "www.example.com", .Type = DnsRecordType::CNAME, .Ttl = 60, .Data = "example.com", .Priority = 0},
        {.Name = "www.example.com", .Type = DnsRecordType::A, .Ttl = 2147483647, .Data = "10.0.0.1", .Priority = 0},
        {.Name = "other", .Type = DnsRecordType::TXT, .Ttl = 2147483647, .Data = "hi", .Priority = 0}};
    EXPECT_EQ(answer.Records.Items(), expected);
}

TEST(DnsMessageParse, FollowsAForwardPointerAndAChainOf32Pointers) {
    // The owner points forwards at a chain: 31 more pointers, each to the next, then "end".
    ReplyBytes reply;
    reply.Header(0x8180, 0, 1);
    const std::size_t owner = reply.Size();
    reply.Pointer(static_cast<std::uint16_t>(owner + 2 + 10 + 4 + 2));
    reply.Fixed(1, 1, Of({1, 2, 3, 4})).Raw({0xAA, 0xBB});  // filler the chain jumps over
    for (int i = 1; i < 32; ++i) reply.Pointer(static_cast<std::uint16_t>(reply.Size() + 2));
    reply.Name({"end"});
    const DnsAnswer answer = DnsMessage::Parse(reply.Get());
    ASSERT_EQ(answer.Records.size(), 1u);
    EXPECT_EQ(answer.Records[0].Name, "end");
    EXPECT_EQ(answer.Records[0].Data, "1.2.3.4");
}

TEST(DnsMessageParse, ReadsANameOf255BytesAndOddBytesAsQuestionMarks) {
    // Four labels of 61 bytes and one of 5 take 4 * 62 + 6 + 1 = 255 bytes with the final zero, the
    // most DNS allows; the label bytes above 127 show as "?".
    ReplyBytes reply;
    reply.Header(0x8180, 0, 1);
    const std::string label(61, 'x');
    for (int i = 0; i < 4; ++i) reply.Raw({61}).Text(label);
    reply.Raw({5, 0x80, 'z', 'z', 'z', 'z', 0}).Fixed(1, 1, Of({1, 1, 1, 1}));
    const DnsAnswer answer = DnsMessage::Parse(reply.Get());
    ASSERT_EQ(answer.Records.size(), 1u);
    EXPECT_EQ(answer.Records[0].Name, label + "." + label + "." + label + "." + label + ".?zzzz");
}

TEST(DnsMessageParse, KeepsNoMoreThanItsMostRecords) {
    const std::size_t sent = DnsMessage::MaxRecords + 50;
    ReplyBytes reply = Answering(static_cast<std::uint16_t>(sent), 1);
    for (std::size_t i = 0; i < sent; ++i) {
        reply.Pointer(12).Fixed(1, 5, Of({10, 0, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)}));
    }
    const DnsAnswer answer = DnsMessage::Parse(reply.Get());
    ASSERT_EQ(answer.Records.size(), DnsMessage::MaxRecords);
    EXPECT_EQ(answer.Records[0].Data, "10.0.0.0");
    EXPECT_EQ(answer.Records[DnsMessage::MaxRecords - 1].Data, "10.0.0.99");
}

TEST(DnsMessageParse, ReadsALabelLengthUpTo191) {
    ReplyBytes reply;
    reply.Header(0x8180, 0, 1).Raw({64}).Text(std::string(64, 'L')).Raw({0}).Fixed(1, 1, Of({1, 1, 1, 1}));
    const DnsAnswer answer = DnsMessage::Parse(reply.Get());
    ASSERT_EQ(answer.Records.size(), 1u);
    EXPECT_EQ(answer.Records[0].Name, std::string(64, 'L'));
}

TEST(DnsMessageParse, KeepsTheWholeRecordsOfAReplyCutShort) {
    ReplyBytes whole = Answering(3, 1);
    whole.Pointer(12).Fixed(1, 5, Of({1, 1, 1, 1})).Pointer(12).Fixed(1, 5, Of({2, 2, 2, 2}));
    const Bytes twoRecords = whole.Get();

    ReplyBytes shortFixed(whole);
    shortFixed.Pointer(12).U16(1).U16(1).U32(5);  // no data length
    ReplyBytes shortData(whole);
    shortData.Pointer(12).U16(1).U16(1).U32(5).U16(4).Raw({3, 3});

    for (const Bytes& bytes : {twoRecords, shortFixed.Get(), shortData.Get()}) {
        const DnsAnswer answer = DnsMessage::Parse(bytes);
        ASSERT_EQ(answer.Records.size(), 2u);
        EXPECT_EQ(answer.Records[0].Data, "1.1.1.1");
        EXPECT_EQ(answer.Records[1].Data, "2.2.2.2");
    }
}

TEST(DnsMessageParse, ReadsNoMoreRecordsThanTheHeaderCounts) {
    ReplyBytes reply = Answering(1, 1);
    reply.Pointer(12).Fixed(1, 5, Of({1, 1, 1, 1})).Pointer(12).Fixed(1, 5, Of({2, 2, 2, 2}));
    EXPECT_EQ(DnsMessage::Parse(reply.Get()).Records.size(), 1u);
}

struct MalformedCase {
    const char* Title;
    Bytes Reply;
    std::string Message;
};

// Test names show the case's title.
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.Title; }

Bytes AnswerWithOwner(std::initializer_list<std::uint8_t> owner) {
    ReplyBytes reply;
    reply.Header(0x8180, 0, 1).Raw(owner);
    return reply.Get();
}

Bytes QuestionWithName(std::initializer_list<std::uint8_t> name) {
    ReplyBytes reply;
    reply.Header(0x8180, 1, 0).Raw(name);
    return reply.Get();
}

// An answer whose owner takes `octets` bytes on the wire: labels of 63 bytes, a shorter last one
// and the final zero. With `split`, its first label comes first in the reply and the owner is that
// label and a pointer to the rest, which follows.
Bytes AnswerWithOwnerOf(std::size_t octets, bool split) {
    std::vector<std::size_t> labels;
    for (std::size_t left = octets - 1; left > 0;) {
        const std::size_t length = std::min<std::size_t>(63, left - 1);
        labels.push_back(length);
        left -= length + 1;
    }
    ReplyBytes reply;
    reply.Header(0x8180, 0, 1);
    auto label = [&reply](std::size_t length) {
        reply.Raw({static_cast<std::uint8_t>(length)}).Text(std::string(length, 'n'));
    };
    label(labels.front());
    if (split) reply.Pointer(static_cast<std::uint16_t>(reply.Size() + 2));
    for (std::size_t i = 1; i < labels.size(); ++i) label(labels[i]);
    reply.Raw({0}).Fixed(1, 1, Of({1, 1, 1, 1}));
    return reply.Get();
}

Bytes CnamePointingPastTheEnd() {
    ReplyBytes reply = Answering(1, 5);
    reply.Pointer(12).Fixed(5, 1, Of({0xC0, 0xFF}));
    return reply.Get();
}

Bytes QuestionsCountedButMissing() {
    ReplyBytes reply = Answering(1, 1);
    Bytes bytes = reply.Get();
    bytes.at(5) = 2;  // QDCOUNT 2 with one question present
    return bytes;
}

const std::string TooShort = "The resolver's answer was too short to be a DNS message.";
const std::string Unreadable = "The resolver's answer has a name that can not be read.";
const std::string CutShort = "The resolver's answer was cut short in a name.";
const std::string TooLong = "The resolver's answer has a name longer than 255 bytes, which DNS does not allow.";

class DnsMessageMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(DnsMessageMalformed, IsRefusedInWords) {
    try {
        (void)DnsMessage::Parse(GetParam().Reply);
        FAIL() << "the reply was read";
    } catch (const OndrelException& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().Message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, DnsMessageMalformed,
    testing::Values(
        MalformedCase{"Empty", {}, TooShort},
        MalformedCase{"HeaderOfElevenBytes", Of({0xBE, 0xEF, 0x81, 0x80, 0, 1, 0, 1, 0, 0, 0}), TooShort},
        MalformedCase{"PointerToItself", AnswerWithOwner({0xC0, 12}), Unreadable},
        MalformedCase{"TwoPointersToEachOther", AnswerWithOwner({0xC0, 14, 0xC0, 12}), Unreadable},
        MalformedCase{"LoopBehindALabel", AnswerWithOwner({1, 'a', 0xC0, 12}), Unreadable},
        MalformedCase{"PointerCutAfterItsFirstByte", AnswerWithOwner({0xC0}), Unreadable},
        MalformedCase{"PointerPastTheEnd", AnswerWithOwner({0xC3, 0xFF}), CutShort},
        MalformedCase{"DataPointerPastTheEnd", CnamePointingPastTheEnd(), CutShort},
        MalformedCase{"LabelPastTheEnd", AnswerWithOwner({5, 'a', 'b'}), CutShort},
        MalformedCase{"LabelOf191PastTheEnd", AnswerWithOwner({191, 'a'}), CutShort},
        MalformedCase{"NameWithoutItsZeroByte", AnswerWithOwner({1, 'a'}), CutShort},
        MalformedCase{"QuestionNameCutShort", QuestionWithName({7, 'e', 'x'}), CutShort},
        MalformedCase{"QuestionsCountedButMissing", QuestionsCountedButMissing(), CutShort},
        MalformedCase{"NameOf256Bytes", AnswerWithOwnerOf(256, false), TooLong},
        MalformedCase{"NameOf256BytesJoinedByAPointer", AnswerWithOwnerOf(256, true), TooLong},
        MalformedCase{"NameOf32768Bytes", AnswerWithOwnerOf(32'768, false), TooLong}),
    [](const testing::TestParamInfo<MalformedCase>& param) { return std::string(param.param.Title); });

TEST(DnsMessageParse, WordsResponseCodes) {
    EXPECT_EQ(DnsMessage::CodeWords(0), "no error");
    EXPECT_EQ(DnsMessage::CodeWords(1), "the resolver could not read the query");
    EXPECT_EQ(DnsMessage::CodeWords(2), "the resolver failed");
    EXPECT_EQ(DnsMessage::CodeWords(3), "the name does not exist");
    EXPECT_EQ(DnsMessage::CodeWords(4), "the resolver does not support the query");
    EXPECT_EQ(DnsMessage::CodeWords(5), "the resolver refused the query");
    EXPECT_EQ(DnsMessage::CodeWords(9), "response code 9");
}

TEST(DnsMessageParse, ParsesTypeNamesAsUsersWriteThem) {
    EXPECT_EQ(DnsMessage::ParseType(" aaaa\t"), DnsRecordType::AAAA);
    EXPECT_EQ(DnsMessage::ParseType("Mx"), DnsRecordType::MX);
    EXPECT_EQ(DnsMessage::ParseType("cname"), DnsRecordType::CNAME);
    EXPECT_EQ(DnsMessage::ParseType("a"), DnsRecordType::A);
    EXPECT_EQ(DnsMessage::ParseType("ns"), DnsRecordType::NS);
    EXPECT_EQ(DnsMessage::ParseType("txt"), DnsRecordType::TXT);
    EXPECT_EQ(DnsMessage::ParseType("PTR"), std::nullopt);
    EXPECT_EQ(DnsMessage::ParseType(""), std::nullopt);
    EXPECT_EQ(DnsRecordTypeName(static_cast<DnsRecordType>(99)), "99");
}

}  // namespace
}  // namespace wrenhold::ondrel::test
