#include "core/diagnostics/DiagnosticLog.h"

#include "core/diagnostics/LogTesting.h"
#include "core/text/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wrenhold::core::diagnostics {
namespace {

using DiagnosticLogLimitsTest = testing::LogOnTest;

constexpr std::string_view EntryStart = "2024-03-05 14:07:09.045Z [Task] ";

// The text of the one entry a test wrote, after its time and area.
std::string OnlyEntry(const std::filesystem::path& log) {
    const std::vector<std::string> lines = testing::FileLines(log);
    if (lines.size() != 5 || !lines[4].starts_with(EntryStart)) return "(not one entry: " + std::to_string(lines.size()) + " lines)";
    return lines[4].substr(EntryStart.size());
}

TEST_F(DiagnosticLogLimitsTest, AVeryLongEntryIsCutBetweenCharactersAndSaysSo) {
    std::string text = "start! ";  // 7 code units, so that the limit falls inside a two-unit character
    for (int i = 0; i < 30000; ++i) text += "\u20AC\U0001F600";
    DiagnosticLog::Write("Task", text);

    const std::string entry = OnlyEntry(log_);
    const std::string note = " [cut: this entry held " + std::to_string(text::Utf16Length(text)) +
                             " characters; the first 65536 are kept]";
    ASSERT_TRUE(entry.ends_with(note)) << entry.substr(0, 100);
    const std::string kept = entry.substr(0, entry.size() - note.size());
    EXPECT_EQ(text::FirstInvalidUtf8(kept), std::nullopt);
    EXPECT_TRUE(text.starts_with(kept));
    EXPECT_LE(text::Utf16Length(kept), DiagnosticLog::MaxEntryLength);
    EXPECT_GT(text::Utf16Length(kept), DiagnosticLog::MaxEntryLength - 2);
}

TEST_F(DiagnosticLogLimitsTest, AnEntryOfExactlyTheLimitIsWhole) {
    const std::string text(DiagnosticLog::MaxEntryLength, 'x');
    DiagnosticLog::Write("Task", text);
    EXPECT_EQ(OnlyEntry(log_), text);
}

// Cut first, a secret or a quoted value running across the cut would lose the text that makes it
// recognisable, and its start would be written.
TEST_F(DiagnosticLogLimitsTest, TheTextIsScrubbedBeforeItIsCut) {
    const std::string padding(DiagnosticLog::MaxEntryLength - 16, 'p');
    DiagnosticLog::Write("Task", padding + " https://u:s3cretpass@h.example.org/");
    DiagnosticLog::Write("Task", "The duplicate key value is (" + std::string(100000, 'v') + "). Done.");

    const std::vector<std::string> lines = testing::FileLines(log_);
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(lines[4].find("s3cre"), std::string::npos);
    EXPECT_NE(lines[4].find(" https://u:***@"), std::string::npos);
    EXPECT_EQ(lines[5], std::string(EntryStart) + "The duplicate key value is (...). Done.");
}

// Six million escaped quotes in one JSON string: PCRE2's interpreter gives up on such a text (its
// match limit), and the line and the crash file used to be lost with it.
TEST_F(DiagnosticLogLimitsTest, ATextBeyondTheMatchLimitStillGetsItsLineAndCrashFile) {
    std::string text = R"({"password":")";
    text.reserve(12'000'100);
    for (int i = 0; i < 6'000'000; ++i) text += R"(\")";
    text += R"(tail-secret"})";

    DiagnosticLog::Write("Task", text);
    const auto crash = DiagnosticLog::SaveCrash(text, folder_.Path() / "crashes");

    const std::vector<std::string> lines = testing::FileLines(log_);
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_TRUE(lines[4].starts_with(EntryStart)) << lines[4];
    EXPECT_TRUE(lines[5].starts_with("2024-03-05 14:07:09.045Z [Crash] ")) << lines[5];
    ASSERT_TRUE(crash);
    const std::string report = ReadFileBytes(*crash);
    EXPECT_FALSE(report.empty());
    for (const std::string& written : {lines[4], lines[5], report}) {
        EXPECT_EQ(written.find("tail-secret"), std::string::npos);
        EXPECT_LT(written.size(), 200U);
    }
}

}  // namespace
}  // namespace wrenhold::core::diagnostics
