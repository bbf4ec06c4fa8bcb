#include "core/text/Charset.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace wrenhold::text {
namespace {

struct MediaTypeCase {
    const char* Name;
    std::string MediaType;
    std::optional<std::string> Charset;
};

// Test names and failures show the case by its name.
void PrintTo(const MediaTypeCase& c, std::ostream* out) { *out << c.Name; }

class CharsetOfTest : public testing::TestWithParam<MediaTypeCase> {};

TEST_P(CharsetOfTest, ReadsTheCharsetParameter) {
    EXPECT_EQ(CharsetOf(GetParam().MediaType), GetParam().Charset);
}

INSTANTIATE_TEST_SUITE_P(
    MediaTypes, CharsetOfTest,
    testing::Values(MediaTypeCase{"Plain", "application/rdap+json; charset=ISO-8859-1", "ISO-8859-1"},
                    MediaTypeCase{"NoSpace", "text/html;charset=utf-8", "utf-8"},
                    MediaTypeCase{"Quoted", "text/html; charset=\"windows-1252\"", "windows-1252"},
                    MediaTypeCase{"NameInAnyCase", "text/html; CHARSET = latin1 ", "latin1"},
                    MediaTypeCase{"AfterAnotherParameter", "text/plain; format=flowed; charset=us-ascii", "us-ascii"},
                    MediaTypeCase{"FollowedByAnotherParameter", "text/plain; charset=us-ascii; format=flowed",
                                  "us-ascii"},
                    MediaTypeCase{"NoParameters", "application/json", std::nullopt},
                    MediaTypeCase{"OtherParameterOnly", "multipart/mixed; boundary=charset", std::nullopt},
                    MediaTypeCase{"EmptyValue", "text/html; charset=", std::nullopt},
                    MediaTypeCase{"EmptyQuotes", "text/html; charset=\"\"", std::nullopt},
                    MediaTypeCase{"Nothing", "", std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

struct DecodeCase {
    const char* Name;
    std::string Charset;
    std::string Bytes;
    std::string Text;  // UTF-8
};

// Test names and failures show the case by its name.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.Name; }

class DecodeCharsetTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCharsetTest, GivesUtf8) { EXPECT_EQ(DecodeCharset(GetParam().Bytes, GetParam().Charset), GetParam().Text); }

INSTANTIATE_TEST_SUITE_P(
    Charsets, DecodeCharsetTest,
    testing::Values(
        DecodeCase{"Latin1", "ISO-8859-1", "caf\xE9 \xFF\xA0", "caf\xC3\xA9 \xC3\xBF\xC2\xA0"},
        DecodeCase{"Latin1ByAnotherName", "latin1", "Gr\xFCn", "Gr\xC3\xBCn"},
        // Windows-1252 differs from Latin-1 in 0x80 to 0x9F.
        DecodeCase{"Windows1252", "windows-1252", "\x80 \x93quoted\x94", "\xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D"},
        DecodeCase{"Utf16BigEndian", "UTF-16BE", std::string("\0G\0r\0\xFC\0n", 8), "Gr\xC3\xBCn"},
        DecodeCase{"Utf8IsKeptAsItIs", "UTF-8", "caf\xC3\xA9 \xFF", "caf\xC3\xA9 \xFF"},
        DecodeCase{"Utf8WithoutDash", "utf8", "\xE9", "\xE9"},
        DecodeCase{"AsciiRefusesBytesAboveIt", "us-ascii", "a\xE9z", "a\xEF\xBF\xBDz"},
        DecodeCase{"HalfACharacterAtTheEnd", "UTF-16LE", std::string("a\0b", 3), "a\xEF\xBF\xBD"},
        DecodeCase{"Empty", "ISO-8859-1", "", ""}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(DecodeCharsetTest, AnUnknownCharsetIsNamedInTheFailure) {
    for (const char* charset : {"x-no-such-charset", "utf-8//IGNORE", "ISO-8859-1//TRANSLIT", ""}) {
        try {
            (void)DecodeCharset("abc", charset);
            ADD_FAILURE() << charset << " was read";
        } catch (const UnknownCharsetException& error) {
            EXPECT_EQ(std::string(error.what()),
                      "The charset \"" + std::string(charset) + "\" is not one this program can read.");
        }
    }
}

}  // namespace
}  // namespace wrenhold::text
