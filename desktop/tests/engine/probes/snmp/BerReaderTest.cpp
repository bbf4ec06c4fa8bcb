#include "engine/probes/snmp/BerReader.h"

#include "engine/probes/snmp/BerWriter.h"
#include "engine/probes/snmp/SnmpTesting.h"
#include "engine/project/OndrelException.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace wrenhold::ondrel {
namespace {

using testing::RefusalOf;

constexpr auto CutShort = "The device's answer was cut short.";
constexpr auto UnreadableLength = "The device's answer has a length that can not be read.";

// The element at the start of the bytes, which must outlive it.
BerElement First(const BerBytes& bytes) {
    return BerReader::Read(bytes, 0).Element;
}

TEST(BerReaderTest, ReadGivesTheElementItsContentPositionAndTheNextPosition) {
    const BerBytes bytes{0x02, 0x01, 0x05, 0x04, 0x02, 'h', 'i', 0xEE};
    const auto first = BerReader::Read(bytes, 0);
    EXPECT_EQ(first.Element.Tag, 0x02);
    EXPECT_EQ(first.Element.Offset, 2);
    EXPECT_EQ(BerBytes(first.Element.Content.begin(), first.Element.Content.end()), (BerBytes{0x05}));
    EXPECT_EQ(first.Next, 3U);
    EXPECT_FALSE(first.Element.Constructed());

    // Octets after an element are not looked at.
    const auto second = BerReader::Read(bytes, first.Next);
    EXPECT_EQ(second.Element.Tag, 0x04);
    EXPECT_EQ(second.Element.Offset, 5);
    EXPECT_EQ(second.Element.Content.data(), bytes.data() + 5);
    EXPECT_EQ(second.Next, 7U);
}

TEST(BerReaderTest, ReadTakesLongFormLengths) {
    const auto encoding = BerWriter::Element(0x04, BerBytes(300, 0x11));
    const auto read = BerReader::Read(encoding, 0);
    EXPECT_EQ(read.Element.Offset, 4);
    EXPECT_EQ(read.Element.Content.size(), 300U);
    EXPECT_EQ(read.Next, 304U);
    // A long form with leading zero octets is still read.
    const BerBytes padded{0x04, 0x84, 0x00, 0x00, 0x00, 0x01, 0x7A};
    EXPECT_EQ(BerReader::Read(padded, 0).Element.Content.size(), 1U);
}

TEST(BerReaderTest, MalformedElementsAreRefusedInTheUsersWords) {
    struct Case {
        const char* Name;
        BerBytes Bytes;
        std::size_t Position;
        const char* Message;
    };
    const Case cases[] = {
        {"empty", {}, 0, CutShort},
        {"tag only", {0x30}, 0, CutShort},
        {"position at the end", {0x05, 0x00}, 2, CutShort},
        {"position past the end", {0x05, 0x00}, 7, CutShort},
        {"indefinite length", {0x30, 0x80, 0x05, 0x00, 0x00, 0x00}, 0, UnreadableLength},
        {"five length octets", {0x30, 0x85, 0x00, 0x00, 0x00, 0x00, 0x01, 0x05}, 0, UnreadableLength},
        {"length octets missing", {0x30, 0x82, 0x01}, 0, UnreadableLength},
        {"negative length", {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}, 0, CutShort},
        {"largest length", {0x30, 0x84, 0x7F, 0xFF, 0xFF, 0xFF, 0x00}, 0, CutShort},
        {"content past the end", {0x04, 0x05, 'a', 'b'}, 0, CutShort},
        {"long content past the end", {0x04, 0x81, 0x80, 'a'}, 0, CutShort},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RefusalOf([&] { (void)BerReader::Read(c.Bytes, c.Position); }), c.Message) << c.Name;
    }
}

TEST(BerReaderTest, ChildrenCarryTheirPositionInTheWholeDatagram) {
    const BerBytes inner = BerWriter::Constructed(0x30, std::vector{BerWriter::Integer(1, 0x02), BerWriter::Text("a")});
    const BerBytes datagram = BerWriter::Constructed(0x30, std::vector{inner, BerBytes{0x05, 0x00}});
    ASSERT_EQ(datagram, (BerBytes{0x30, 0x0A, 0x30, 0x06, 0x02, 0x01, 0x01, 0x04, 0x01, 'a', 0x05, 0x00}));

    const auto outer = First(datagram);
    EXPECT_TRUE(outer.Constructed());
    const auto children = BerReader::Children(outer);
    ASSERT_EQ(children.size(), 2U);
    EXPECT_EQ(children[0].Offset, 4);
    EXPECT_EQ(children[1], (BerElement{0x05, 12, {}}));

    const auto grandchildren = BerReader::Children(children[0]);
    ASSERT_EQ(grandchildren.size(), 2U);
    EXPECT_EQ(grandchildren[0].Offset, 6);
    EXPECT_EQ(grandchildren[1].Offset, 9);
    for (const auto& element : grandchildren) {
        EXPECT_EQ(element.Content.data(), datagram.data() + element.Offset);
    }
    EXPECT_TRUE(BerReader::Children(children[1]).empty());
}

TEST(BerReaderTest, ChildrenOfAContentThatEndsInAPartialElementAreRefused) {
    struct Case {
        BerBytes Datagram;
        const char* Message;
    };
    const Case cases[] = {
        {{0x30, 0x04, 0x02, 0x01, 0x05, 0x02}, CutShort},
        {{0x30, 0x06, 0x02, 0x01, 0x05, 0x02, 0x03, 0x00}, CutShort},
        {{0x30, 0x05, 0x02, 0x01, 0x05, 0x30, 0x80}, UnreadableLength},
        {{0x30, 0x06, 0x02, 0x01, 0x05, 0x30, 0x82, 0x01}, UnreadableLength},
    };
    for (const auto& c : cases) {
        const auto outer = First(c.Datagram);
        EXPECT_EQ(RefusalOf([&] { (void)BerReader::Children(outer); }), c.Message);
    }
}

TEST(BerReaderTest, ExpectChecksTheTagAndTheNumberOfParts) {
    const BerBytes datagram = BerWriter::Constructed(0x30, std::vector{BerWriter::Integer(1, 0x02), BerWriter::Text("a")});
    const auto element = First(datagram);
    EXPECT_EQ(BerReader::Expect(element, 0x30, 2, "message").size(), 2U);
    EXPECT_EQ(BerReader::Expect(element, 0x30, 0, "message").size(), 2U);
    EXPECT_EQ(RefusalOf([&] { (void)BerReader::Expect(element, 0xA2, 1, "message"); }),
              "The device's answer has no message where it should.");
    EXPECT_EQ(RefusalOf([&] { (void)BerReader::Expect(element, 0x30, 3, "list of values"); }),
              "The device's answer has a list of values with too few parts.");
}

TEST(BerReaderTest, IntegersReadAsTwosComplement) {
    struct Case {
        BerBytes Content;
        std::int64_t Value;
    };
    const Case cases[] = {
        {{0x00}, 0},
        {{0x7F}, 127},
        {{0x00, 0x80}, 128},
        {{0xFF}, -1},
        {{0x80}, -128},
        {{0xFF, 0x7F}, -129},
        {{0x00, 0x00, 0x01}, 1},
        {{0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, std::numeric_limits<std::int64_t>::min()},
        {{0x00, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, std::numeric_limits<std::int64_t>::max()},
        {{0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, std::numeric_limits<std::int64_t>::min()},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1},
    };
    for (const auto& c : cases) {
        const auto encoding = BerWriter::Element(0x02, c.Content);
        EXPECT_EQ(BerReader::Integer(First(encoding)), c.Value) << c.Value;
    }
}

TEST(BerReaderTest, IntegersOfNoOrTooManyOctetsAreRefused) {
    for (const auto& content : {BerBytes{}, BerBytes(10, 0x00)}) {
        const auto encoding = BerWriter::Element(0x02, content);
        EXPECT_EQ(RefusalOf([&] { (void)BerReader::Integer(First(encoding)); }),
                  "The device's answer has an integer that can not be read.");
    }
}

TEST(BerReaderTest, IntegersBeyond64BitsFailWithAnOverflowError) {
    for (const auto& content : {BerBytes{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                                BerBytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                                BerBytes{0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                                BerBytes{0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}) {
        const auto encoding = BerWriter::Element(0x02, content);
        EXPECT_THROW((void)BerReader::Integer(First(encoding)), std::out_of_range);
    }
}

TEST(BerReaderTest, CountersReadAsUnsigned) {
    struct Case {
        BerBytes Content;
        std::uint64_t Value;
    };
    const Case cases[] = {
        {{0x00}, 0},
        {{0xFF}, 255},
        {{0x01, 0x00}, 256},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, std::numeric_limits<std::uint64_t>::max()},
        {{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, std::numeric_limits<std::uint64_t>::max()},
    };
    for (const auto& c : cases) {
        const auto encoding = BerWriter::Element(0x46, c.Content);
        EXPECT_EQ(BerReader::Unsigned(First(encoding)), c.Value) << c.Value;
    }
    for (const auto& content : {BerBytes{}, BerBytes(10, 0x00)}) {
        const auto encoding = BerWriter::Element(0x41, content);
        EXPECT_EQ(RefusalOf([&] { (void)BerReader::Unsigned(First(encoding)); }),
                  "The device's answer has a counter that can not be read.");
    }
    const auto beyond = BerWriter::Element(0x46, BerBytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    EXPECT_THROW((void)BerReader::Unsigned(First(beyond)), std::out_of_range);
}

TEST(BerReaderTest, ObjectIdsReadAsDottedText) {
    struct Case {
        BerBytes Content;
        std::string Text;
    };
    const Case cases[] = {
        {{}, ""},
        {{0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00}, "1.3.6.1.2.1.1.1.0"},
        {{0x2B, 0x06, 0x81}, "1.3.6"},
        {{0x81}, ""},
        {{0x50}, "2.0"},
        {{0x28}, "1.0"},
        {{0x00}, "0.0"},
        {{0x4F}, "1.39"},
        {{0x88, 0x37}, "2.999"},
        {{0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D}, "1.2.840.113549"},
        {{0x2B, 0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, "1.3.18446744073709551615"},
    };
    for (const auto& c : cases) {
        const auto encoding = BerWriter::Element(0x06, c.Content);
        EXPECT_EQ(BerReader::ObjectId(First(encoding)), c.Text) << c.Text;
    }
}

TEST(BerReaderTest, ObjectIdSubidentifiersBeyond64BitsFailWithAnOverflowError) {
    for (const auto& content : {BerBytes{0x2B, 0x82, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00},
                                BerBytes{0x2B, 0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00},
                                BerBytes(40, 0xFF)}) {
        const auto encoding = BerWriter::Element(0x06, content);
        EXPECT_THROW((void)BerReader::ObjectId(First(encoding)), std::out_of_range);
    }
}

TEST(BerReaderTest, WhatTheWriterWritesReadsBack) {
    for (const std::int64_t value : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{255},
                                     std::int64_t{-256}, std::int64_t{1} << 40, -(std::int64_t{1} << 40),
                                     std::numeric_limits<std::int64_t>::max(),
                                     std::numeric_limits<std::int64_t>::min()}) {
        EXPECT_EQ(BerReader::Integer(First(BerWriter::Integer(value, 0x02))), value);
    }
    for (const std::string text : {"0.0", "1.3.6.1.2.1.1.3.0", "1.3.6.1.4.1.2021.10.1.3.1", "2.999.1",
                                   "2.18446744073709551535", "1.39.18446744073709551615"}) {
        EXPECT_EQ(BerReader::ObjectId(First(BerWriter::ObjectId(text))), text);
    }
    const std::string longText(1000, 'x');
    const auto text = BerWriter::Text(longText);
    const auto read = First(text);
    EXPECT_EQ(std::string(read.Content.begin(), read.Content.end()), longText);
}

}  // namespace
}  // namespace wrenhold::ondrel
