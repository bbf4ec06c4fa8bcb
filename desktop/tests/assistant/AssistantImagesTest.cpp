#include "assistant/AssistantImages.h"

#include "assistant/AssistantException.h"
#include "core/text/Base64.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::assistant {
namespace {

// Base64 text of exactly `bytes` decoded bytes (all zero bytes: "A" digits and the padding).
std::string Base64Of(std::size_t bytes) { return core::ToBase64(std::string(bytes, '\0')); }

AssistantImage Png(std::string data = "iVBORw0KGgo=") { return AssistantImage{"image/png", std::move(data)}; }

std::string FailureOf(const std::vector<AssistantImage>& images) {
    try {
        AssistantImages::Check(images);
    } catch (const AssistantException& e) {
        return e.what();
    }
    return "";
}

struct BytesCase {
    std::string Text;
    std::int32_t Bytes;

    friend void PrintTo(const BytesCase& row, std::ostream* out) { *out << '"' << row.Text << '"'; }
};

class BytesOfTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(BytesOfTest, CountsTheDecodedBytesFromTheNonBlankCharacters) {
    EXPECT_EQ(AssistantImages::BytesOf(GetParam().Text), GetParam().Bytes) << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BytesOfTest,
    ::testing::Values(BytesCase{"", 0}, BytesCase{"QUJD", 3}, BytesCase{"QUI=", 2}, BytesCase{"QQ==", 1},
                      BytesCase{"QUJDRA==", 4},
                      // Line-wrapped base64, as mail and PEM write it: the breaks are no bytes.
                      BytesCase{"QUJD\r\nRA==\r\n", 4}, BytesCase{"QU\tJD RA\n==", 4}, BytesCase{"QUJD\nQUJD\n", 6},
                      BytesCase{"  \n", 0}));

TEST(BytesOf, MeasuresAWrappedImageAsTheBytesItHolds) {
    std::string wrapped;
    const std::string flat = Base64Of(3'000'000);
    for (std::size_t at = 0; at < flat.size(); at += 76) wrapped += flat.substr(at, 76) + "\r\n";
    EXPECT_EQ(AssistantImages::BytesOf(wrapped), 3'000'000);
}

struct CheckCase {
    const char* Name;
    std::vector<AssistantImage> Images;
    std::string Failure;  // empty when the list passes

    friend void PrintTo(const CheckCase& row, std::ostream* out) { *out << row.Name; }
};

class CheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTest, RefusesTheFirstProblemWithItsSentence) { EXPECT_EQ(FailureOf(GetParam().Images), GetParam().Failure); }

INSTANTIATE_TEST_SUITE_P(
    Table, CheckTest,
    ::testing::Values(
        CheckCase{"empty", {}, ""}, CheckCase{"four", {Png(), Png(), Png(), Png()}, ""},
        CheckCase{"five valid ones",
                  {Png(), Png(), Png(), Png(), Png()},
                  "A question can carry up to 4 images; this one has 5."},
        CheckCase{"five, none examined",
                  {{"image/bmp", "x"}, Png(), Png(), Png(), Png()},
                  "A question can carry up to 4 images; this one has 5."},
        CheckCase{"upper-case type", {{"IMAGE/PNG", "QUJD"}}, ""},
        CheckCase{"webp in mixed case", {{"image/WEBP", "QUJD"}}, ""},
        CheckCase{"jpeg and gif", {{"image/jpeg", "QUJD"}, {"image/gif", "QUJD"}}, ""},
        CheckCase{"bmp before bad data",
                  {{"image/bmp", "QUJD"}, {"image/png", "abc"}},
                  "An image must be a PNG, JPEG, GIF or WebP, not image/bmp."},
        CheckCase{"no type", {{"", "QUJD"}}, "An image must be a PNG, JPEG, GIF or WebP, not ."},
        CheckCase{"three characters", {Png("abc")}, "An image's data is not base64."},
        CheckCase{"blank data", {Png(" \r\n")}, "An image's data is not base64."},
        CheckCase{"empty data", {Png("")}, "An image's data is not base64."},
        CheckCase{"url alphabet", {Png("ab-_")}, "An image's data is not base64."},
        CheckCase{"padding inside", {Png("QQ==QUJD")}, "An image's data is not base64."},
        CheckCase{"data url", {Png("data:image/png;base64,QUJD")}, "An image's data is not base64."},
        CheckCase{"wrapped base64", {Png("QUJD\r\nQUJD\r\nQQ==\r\n")}, ""},
        CheckCase{"second image bad", {Png(), {"image/gif", "QQ="}}, "An image's data is not base64."}),
    [](const ::testing::TestParamInfo<CheckCase>& param) {
        std::string name = param.param.Name;
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// The images of some megabytes are made in the test itself, not in a table that every start of the
// test program (listing its tests included) would build.
TEST(Check, AnImageMayHoldUpTo4000000BytesAndALargerOneIsNamedInMegabytes) {
    struct Row {
        std::size_t Bytes;
        std::string Failure;
    };
    for (const Row& row : {Row{4'000'000, ""}, Row{4'000'001, "An image can be up to 4 MB; this one is 4 MB."},
                           Row{4'200'000, "An image can be up to 4 MB; this one is 4.2 MB."},
                           Row{4'960'000, "An image can be up to 4 MB; this one is 5 MB."}}) {
        EXPECT_EQ(FailureOf({Png(Base64Of(row.Bytes))}), row.Failure) << row.Bytes;
    }
}

TEST(Check, WrappedBase64IsMeasuredWithoutItsLineBreaks) {
    // 3,000,000 bytes with a line break after every group of four: counting the breaks would
    // measure 4.5 MB.
    std::string wrapped;
    const std::string flat = Base64Of(3'000'000);
    for (std::size_t at = 0; at < flat.size(); at += 4) wrapped += flat.substr(at, 4) + "\r\n";
    EXPECT_EQ(FailureOf({Png(wrapped)}), "");
}

TEST(Check, AnAbsentListPasses) { EXPECT_NO_THROW(AssistantImages::Check(std::optional<std::vector<AssistantImage>>())); }

}  // namespace
}  // namespace wrenhold::assistant
