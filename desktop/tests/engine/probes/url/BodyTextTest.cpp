#include "engine/probes/url/BodyText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace wrenhold::ondrel {
namespace {

struct DecodeCase {
    const char* Name;
    std::string Bytes;
    std::string Text;
};

// Test names show the case's name.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.Name; }

class BodyTextTest : public ::testing::TestWithParam<DecodeCase> {};

// The same text whether the bytes come whole, one by one, or in pieces of two and three.
TEST_P(BodyTextTest, DecodesTheSameHoweverTheBytesAreSplit) {
    const DecodeCase& c = GetParam();
    for (const std::size_t size : {c.Bytes.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        BodyText text;
        for (std::size_t at = 0; at < c.Bytes.size(); at += size) {
            text.Add(std::string_view(c.Bytes).substr(at, size));
        }
        text.End();
        EXPECT_EQ(text.Text(), c.Text) << "pieces of " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, BodyTextTest,
    ::testing::Values(
        DecodeCase{"Utf8", "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        DecodeCase{"Utf8Mark", "\xEF\xBB\xBFhi", "hi"},
        DecodeCase{"Utf8Broken", "a\xFF" "b\xC3", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
        DecodeCase{"Utf16Le", std::string("\xFF\xFEh\0i\0=\xD8\0\xDE", 10), "hi\xF0\x9F\x98\x80"},
        DecodeCase{"Utf16Be", std::string("\xFE\xFF\0h\0\xE9", 6), "h\xC3\xA9"},
        DecodeCase{"Utf16LoneSurrogate", std::string("\xFF\xFE\0\xDCx\0", 6), "\xEF\xBF\xBDx"},
        DecodeCase{"Utf16OddByte", std::string("\xFF\xFEx\0y", 5), "x\xEF\xBF\xBD"},
        DecodeCase{"Utf32Le", std::string("\xFF\xFE\0\0h\0\0\0\0\xF6\x01\0", 12), "h\xF0\x9F\x98\x80"},
        DecodeCase{"Utf32Be", std::string("\0\0\xFE\xFF\0\0\0h", 8), "h"},
        DecodeCase{"ShorterThanAMark", "\xFF", "\xEF\xBF\xBD"},
        DecodeCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<DecodeCase>& param) { return std::string(param.param.Name); });

TEST(BodyTextLimitTest, KeepsTheFirstMegabyteOfTextAndIgnoresTheRest) {
    BodyText text;
    const std::string piece(4096, 'x');
    while (!text.Full()) {
        text.Add(piece);
    }
    text.Add("welcome");
    text.End();

    EXPECT_EQ(text.Units(), BodyText::MaxUnits);
    EXPECT_EQ(text.Text().find("welcome"), std::string::npos);
}

TEST(BodyTextLimitTest, CountsCharactersBeyondTheBasicPlaneAsTwo) {
    BodyText text;
    text.Add("\xF0\x9F\x98\x80" "a");
    text.End();
    EXPECT_EQ(text.Units(), 3u);
}

}  // namespace
}  // namespace wrenhold::ondrel
