#include "engine/probes/snmp/BerWriter.h"

#include "engine/project/OndrelException.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace wrenhold::ondrel {
namespace {

TEST(BerWriterTest, IntegersTakeTheirShortestTwosComplementForm) {
    struct Case {
        std::int64_t Value;
        BerBytes Encoding;
    };
    const Case cases[] = {
        {0, {0x02, 0x01, 0x00}},
        {127, {0x02, 0x01, 0x7F}},
        {128, {0x02, 0x02, 0x00, 0x80}},
        {256, {0x02, 0x02, 0x01, 0x00}},
        {-1, {0x02, 0x01, 0xFF}},
        {-128, {0x02, 0x01, 0x80}},
        {-129, {0x02, 0x02, 0xFF, 0x7F}},
        {std::numeric_limits<std::int64_t>::max(), {0x02, 0x08, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {std::numeric_limits<std::int64_t>::min(), {0x02, 0x08, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BerWriter::Integer(c.Value, 0x02), c.Encoding) << c.Value;
    }
}

TEST(BerWriterTest, IntegersKeepTheTagTheyAreGiven) {
    EXPECT_EQ(BerWriter::Integer(5, 0x41), (BerBytes{0x41, 0x01, 0x05}));
}

TEST(BerWriterTest, LengthsTakeTheShortFormBelow128AndTheShortestLongFormAbove) {
    struct Case {
        std::size_t Size;
        BerBytes Header;
    };
    const Case cases[] = {
        {0, {0x04, 0x00}},
        {127, {0x04, 0x7F}},
        {128, {0x04, 0x81, 0x80}},
        {255, {0x04, 0x81, 0xFF}},
        {256, {0x04, 0x82, 0x01, 0x00}},
        {65535, {0x04, 0x82, 0xFF, 0xFF}},
        {65536, {0x04, 0x83, 0x01, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        const BerBytes content(c.Size, 0xAB);
        const auto encoding = BerWriter::Element(0x04, content);
        ASSERT_EQ(encoding.size(), c.Header.size() + c.Size) << c.Size;
        EXPECT_EQ(BerBytes(encoding.begin(), encoding.begin() + static_cast<std::ptrdiff_t>(c.Header.size())), c.Header)
            << c.Size;
        EXPECT_EQ(BerBytes(encoding.begin() + static_cast<std::ptrdiff_t>(c.Header.size()), encoding.end()), content);
    }
}

TEST(BerWriterTest, TextIsAnOctetStringOfItsUtf8Octets) {
    EXPECT_EQ(BerWriter::Text("public"), (BerBytes{0x04, 0x06, 'p', 'u', 'b', 'l', 'i', 'c'}));
    EXPECT_EQ(BerWriter::Text("\xC3\xA9"), (BerBytes{0x04, 0x02, 0xC3, 0xA9}));
    EXPECT_EQ(BerWriter::Text(""), (BerBytes{0x04, 0x00}));
}

TEST(BerWriterTest, ConstructedConcatenatesItsChildrenInOrder) {
    const std::vector<BerBytes> children{BerWriter::Integer(1, 0x02), BerWriter::Text("a"), BerBytes{0x05, 0x00}};
    EXPECT_EQ(BerWriter::Constructed(0x30, children),
              (BerBytes{0x30, 0x08, 0x02, 0x01, 0x01, 0x04, 0x01, 'a', 0x05, 0x00}));
    EXPECT_EQ(BerWriter::Constructed(0xA0, {}), (BerBytes{0xA0, 0x00}));
}

TEST(BerWriterTest, ObjectIdsEncodeTheirSubidentifiersBase128) {
    struct Case {
        std::string Text;
        BerBytes Encoding;
    };
    const Case cases[] = {
        {"1.3.6.1.2.1.1.3.0", {0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x03, 0x00}},
        {"1.3.6.1.2.1.1.1.0", {0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00}},
        {" .1.3.6", {0x06, 0x02, 0x2B, 0x06}},
        {"..1.3.6\t", {0x06, 0x02, 0x2B, 0x06}},
        {"1.3.6", {0x06, 0x02, 0x2B, 0x06}},
        {"0.0", {0x06, 0x01, 0x00}},
        {"1.39", {0x06, 0x01, 0x4F}},
        {"2.999", {0x06, 0x02, 0x88, 0x37}},
        {"1.3.6.127.128", {0x06, 0x05, 0x2B, 0x06, 0x7F, 0x81, 0x00}},
        {"1.2.840.113549", {0x06, 0x06, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D}},
        {"1.3.18446744073709551615",
         {0x06, 0x0B, 0x2B, 0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BerWriter::ObjectId(c.Text), c.Encoding) << c.Text;
    }
}

TEST(BerWriterTest, TextsThatAreNoObjectIdFailWithTheCallersTextUntrimmed) {
    for (const std::string text : {"3.1", "1.40", "0.40", "1", " 1"}) {
        try {
            (void)BerWriter::ObjectId(text);
            ADD_FAILURE() << text << " was accepted";
        } catch (const OndrelException& e) {
            EXPECT_EQ(std::string(e.what()), text + " is not an object identifier, such as 1.3.6.1.2.1.1.3.0.");
        }
    }
}

TEST(BerWriterTest, PartsThatAreNoWholeNumberFailWithANumberError) {
    for (const std::string text : {"1.3.", "1..3", "", "  ", "1.a", "1.3.-1", "1.3.+1", "1.3 .6", "1.3.0x10"}) {
        EXPECT_THROW((void)BerWriter::ObjectId(text), std::invalid_argument) << text;
    }
}

TEST(BerWriterTest, ArcsBeyond64BitsFailWithAnOverflowError) {
    for (const std::string text : {"1.3.18446744073709551616", "2.18446744073709551615", "2.18446744073709551536"}) {
        EXPECT_THROW((void)BerWriter::ObjectId(text), std::out_of_range) << text;
    }
    // The largest second arc under 2 still fits once 80 is added.
    EXPECT_EQ(BerWriter::ObjectId("2.18446744073709551535").size(), 12U);
}

}  // namespace
}  // namespace wrenhold::ondrel
