#include "common/ViewModels/AssistantBlocks.h"
#include "common/ViewModels/AssistantImageViewModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::desktop {
namespace {

AssistantBlock Prose(std::string text) { return {.IsCode = false, .Language = {}, .Text = std::move(text)}; }
AssistantBlock Code(std::string language, std::string text) {
    return {.IsCode = true, .Language = std::move(language), .Text = std::move(text)};
}
AssistantSpan Plain(std::string text) { return {.IsCode = false, .Text = std::move(text)}; }
AssistantSpan InlineCode(std::string text) { return {.IsCode = true, .Text = std::move(text)}; }

struct SplitCase {
    const char* Name;
    std::string Text;
    std::vector<AssistantBlock> Blocks;
};

// Test names and failures show the case by its name.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.Name; }

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, CutsAtFences) { EXPECT_EQ(AssistantBlocks::Split(GetParam().Text), GetParam().Blocks); }

INSTANTIATE_TEST_SUITE_P(
    AssistantBlocks, SplitTest,
    ::testing::Values(
        SplitCase{"ProseThenSql", "Counts the rows.\n```sql\nSELECT 1;\nSELECT 2;\n```",
                  {Prose("Counts the rows."), Code("sql", "SELECT 1;\nSELECT 2;")}},
        SplitCase{"CarriageReturnPairs", "Run this:\r\n```bash\r\nls\r\n```\r\nDone.",
                  {Prose("Run this:"), Code("bash", "ls"), Prose("Done.")}},
        SplitCase{"LoneCarriageReturnStays", "a\rb", {Prose("a\rb")}},
        SplitCase{"OpenFenceWhileStreaming", "Here:\n```json\n{ \"a\": 1", {Prose("Here:"), Code("json", "{ \"a\": 1")}},
        SplitCase{"IndentedFenceIsProse", "  ```sql\nSELECT 1;", {Prose("```sql\nSELECT 1;")}},
        SplitCase{"FenceWithWordInsideCodeStaysCode", "```\na\n```sql\nb\n```", {Code("", "a\n```sql\nb")}},
        SplitCase{"ClosingFenceMayBeIndented", "```\n  code  \n   ```  \nafter", {Code("", "  code  "), Prose("after")}},
        SplitCase{"BlankProseBetweenBlocksGivesNoBlock", "```\na\n```\n  \n\t\n```\nb\n```", {Code("", "a"), Code("", "b")}},
        SplitCase{"LanguageWordIsTrimmed", "```  python  \nx = 1\n```", {Code("python", "x = 1")}},
        SplitCase{"EmptyCodeBlock", "```\n```", {Code("", "")}},
        SplitCase{"ProseIsTrimmedButKeepsInnerLines", "\n\n  one\n\ntwo  \n\n", {Prose("one\n\ntwo")}},
        SplitCase{"EmptyTextGivesNoBlock", "", {}},
        SplitCase{"TwoBackticksAreNoFence", "``not a fence``", {Prose("``not a fence``")}}),
    [](const ::testing::TestParamInfo<SplitCase>& row) { return std::string(row.param.Name); });

// Long prose: paragraphs of about 1,000 bytes, so that the fourth ends a block.
std::string Paragraph(char letter) { return std::string(999, letter) + "."; }

TEST(AssistantBlocksTest, LongProseEndsItsBlockAtTheFirstBlankLineAfterTheLimit) {
    const std::string text = Paragraph('a') + "\n\n" + Paragraph('b') + "\n\n" + Paragraph('c') + "\n" + Paragraph('d') +
                             "\n  \n" + Paragraph('e') + "\n\n" + Paragraph('f');
    EXPECT_EQ(AssistantBlocks::Split(text),
              (std::vector<AssistantBlock>{
                  Prose(Paragraph('a') + "\n\n" + Paragraph('b') + "\n\n" + Paragraph('c') + "\n" + Paragraph('d')),
                  Prose(Paragraph('e') + "\n\n" + Paragraph('f'))}));
    // Lines with no blank line between them end a block at the first line end past LongLines.
    std::string lines;
    for (char letter = 'a'; letter < 'a' + 20; ++letter) lines += Paragraph(letter) + "\n";
    static_assert(AssistantBlocks::LongLines == 8'000, "eight lines of 1,001 bytes pass it");
    EXPECT_EQ(AssistantBlocks::Split(lines),
              (std::vector<AssistantBlock>{Prose(lines.substr(0, 8 * 1001 - 1)), Prose(lines.substr(8 * 1001, 8 * 1001 - 1)),
                                           Prose(lines.substr(16 * 1001, 4 * 1001 - 1))}));
    // Code is never cut, however long.
    const std::string code = std::string(3000, 'x') + "\n\n" + std::string(3000, 'y');
    EXPECT_EQ(AssistantBlocks::Split("```\n" + code + "\n\nz"), std::vector<AssistantBlock>{Code("", code + "\n\nz")});
}

// A text cut into pieces of that size: after each piece the cutter holds the blocks Split gives for
// the whole text so far, and the blocks before the position it gives back are the ones it held before.
void ExpectPieceByPieceGivesWhatTheWholeTextGives(const std::string& text, std::size_t size) {
    AssistantBlockCutter cutter;
    std::string sofar;
    for (std::size_t at = 0; at < text.size(); at += size) {
        const std::string piece = text.substr(at, size);
        const std::vector<AssistantBlock> before = cutter.Blocks();
        const std::size_t changed = cutter.Append(piece);
        sofar += piece;
        ASSERT_EQ(cutter.Blocks(), AssistantBlocks::Split(sofar)) << "pieces of " << size << " up to " << sofar.size();
        ASSERT_LE(changed, before.size());
        ASSERT_LE(changed, cutter.Blocks().size());
        for (std::size_t i = 0; i < changed; ++i) ASSERT_EQ(cutter.Blocks()[i], before[i]);
    }
}

// A text with every kind of line, in pieces of many sizes.
TEST(AssistantBlockCutterTest, PieceByPieceGivesWhatTheWholeTextGives) {
    const std::string text = "Intro with `code`\r\n\r\nmore\r\n```sql \r\nSELECT 1;\r\n``\n  ```x\n```\n\n \n"
                             "``not\n  ```\nindented\r\n```\nopen\r" +
                             Paragraph('p') + "\n\n" + Paragraph('q') + "\n\n" + Paragraph('r') + "\n\n" +
                             Paragraph('s') + "\n\n" + Paragraph('t') + "\n```\n\nunclosed\n``";
    for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{500}}) {
        ExpectPieceByPieceGivesWhatTheWholeTextGives(text, size);
    }
}

// Prose with no blank line, cut at a line end past LongLines: one line longer than that, then more.
TEST(AssistantBlockCutterTest, PieceByPieceCutsLongLinesAsTheWholeTextDoes) {
    const std::string text = "Intro\n" + std::string(20'000, 'l') + "\n" + Paragraph('u') + "\n" + Paragraph('v') + "\n\n" +
                             std::string(15'999, 'w') + "\nx";
    for (const std::size_t size : {std::size_t{97}, std::size_t{1000}, std::size_t{4096}}) {
        ExpectPieceByPieceGivesWhatTheWholeTextGives(text, size);
    }
    EXPECT_EQ(AssistantBlocks::Split(text),
              (std::vector<AssistantBlock>{Prose("Intro\n" + std::string(20'000, 'l')),
                                           Prose(Paragraph('u') + "\n" + Paragraph('v') + "\n\n" + std::string(15'999, 'w')),
                                           Prose("x")}));
}

TEST(AssistantBlocksTest, AddProseEmptiesTheLinesEvenWhenNothingIsLeft) {
    std::vector<AssistantBlock> blocks;
    std::vector<std::string> lines{"  ", ""};
    AssistantBlocks::AddProse(blocks, lines);
    EXPECT_TRUE(blocks.empty());
    EXPECT_TRUE(lines.empty());

    lines = {"", " a", "b "};
    AssistantBlocks::AddProse(blocks, lines);
    EXPECT_EQ(blocks, std::vector<AssistantBlock>{Prose("a\nb")});
    EXPECT_TRUE(lines.empty());
}

struct SpansCase {
    const char* Name;
    std::string Text;
    std::vector<AssistantSpan> Spans;
};

// Test names and failures show the case by its name.
void PrintTo(const SpansCase& c, std::ostream* out) { *out << c.Name; }

class SpansTest : public ::testing::TestWithParam<SpansCase> {};

TEST_P(SpansTest, FindsInlineCode) { EXPECT_EQ(AssistantBlocks::Spans(GetParam().Text), GetParam().Spans); }

INSTANTIATE_TEST_SUITE_P(
    AssistantBlocks, SpansTest,
    ::testing::Values(SpansCase{"WordInTheMiddle", "run `ls` now", {Plain("run "), InlineCode("ls"), Plain(" now")}},
                      SpansCase{"AdjacentBackticks", "a``b", {Plain("a"), Plain("``"), Plain("b")}},
                      SpansCase{"Empty", "", {}},
                      SpansCase{"NoBackticks", "plain text", {Plain("plain text")}},
                      SpansCase{"UnpairedBacktickStaysPlain", "a `b `c` d", {Plain("a "), InlineCode("b "), Plain("c` d")}},
                      SpansCase{"CodeAtBothEnds", "`a`-`b`", {InlineCode("a"), Plain("-"), InlineCode("b")}},
                      SpansCase{"MarkupStaysText", "<a href=\"x\">`<img src=x>`</a>",
                                {Plain("<a href=\"x\">"), InlineCode("<img src=x>"), Plain("</a>")}}),
    [](const ::testing::TestParamInfo<SpansCase>& row) { return std::string(row.param.Name); });

struct ArgumentsCase {
    const char* Name;
    std::string Json;
    std::string Lines;
    std::optional<std::string> Script;
};

// Test names and failures show the case by its name.
void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << c.Name; }

class ArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ArgumentsTest, ReadsTheArgumentsAsLinesAndAScript) {
    EXPECT_EQ(AssistantBlocks::ArgumentLines(GetParam().Json), GetParam().Lines);
    EXPECT_EQ(AssistantBlocks::ScriptOf(GetParam().Json), GetParam().Script);
}

INSTANTIATE_TEST_SUITE_P(
    AssistantBlocks, ArgumentsTest,
    ::testing::Values(
        ArgumentsCase{"NumberAndString", R"({"limit": 30, "monitor": "web"})", "limit: 30\nmonitor: web", std::nullopt},
        ArgumentsCase{"ValuesAsWritten", R"({"n": 1.50, "list": [1, 2], "on": true, "none": null, "o": {"a": "b"}})",
                      "n: 1.50\nlist: [1, 2]\non: true\nnone: null\no: {\"a\": \"b\"}", std::nullopt},
        ArgumentsCase{"EscapesResolved", R"({"say": "a\"b\\c\u00e9"})", "say: a\"b\\c\xC3\xA9", std::nullopt},
        ArgumentsCase{"NotJson", "not json {", "not json {", std::nullopt},
        ArgumentsCase{"RootNotAnObject", "[1, 2]", "[1, 2]", std::nullopt},
        ArgumentsCase{"Blank", "  ", "", std::nullopt},
        ArgumentsCase{"Empty", "", "", std::nullopt},
        ArgumentsCase{"LongestStringIsTheScript", R"({"name": "short", "sql": "SELECT 1;\nSELECT 2;"})",
                      "name: short\nsql: SELECT 1;\nSELECT 2;", "SELECT 1;\nSELECT 2;"},
        ArgumentsCase{"LongestOneWordIsNoScript", R"({"a": "x y", "b": "abcdefghij"})", "a: x y\nb: abcdefghij",
                      std::nullopt},
        ArgumentsCase{"FirstOfEquallyLongWins", R"({"a": "x y", "b": "z w"})", "a: x y\nb: z w", "x y"},
        ArgumentsCase{"LengthCountsCharactersNotBytes", "{\"a\": \"\xC3\xA9\xC3\xA9\xC3\xA9\", \"b\": \"a b c\"}",
                      "a: \xC3\xA9\xC3\xA9\xC3\xA9\nb: a b c", "a b c"},
        ArgumentsCase{"NameGivenTwiceShowsTwice", R"({"a": 1, "a": 2})", "a: 1\na: 2", std::nullopt}),
    [](const ::testing::TestParamInfo<ArgumentsCase>& row) { return std::string(row.param.Name); });

struct SizeCase {
    std::int64_t Bytes;
    const char* Text;
};

// Test names and failures show the case by what it reads.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.Text; }

class SizeTextTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTextTest, ShowsKilobytesOrMegabytes) {
    EXPECT_EQ(AssistantImageViewModel::SizeTextOf(GetParam().Bytes).toStdString(), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(AssistantImages, SizeTextTest,
                         ::testing::Values(SizeCase{0, "0 KB"}, SizeCase{999, "0 KB"}, SizeCase{1'999, "1 KB"},
                                           SizeCase{999'999, "999 KB"}, SizeCase{1'000'000, "1 MB"},
                                           SizeCase{1'234'567, "1.2 MB"}, SizeCase{1'250'000, "1.3 MB"},
                                           SizeCase{4'000'000, "4 MB"}));

}  // namespace
}  // namespace wrenhold::desktop
