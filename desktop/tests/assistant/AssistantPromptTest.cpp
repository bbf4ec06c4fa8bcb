#include "assistant/AssistantPrompt.h"

#include "core/text/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace wrenhold::assistant {
namespace {

constexpr std::string_view Notice = AssistantPrompt::TrimNotice;
// A character beyond the basic plane: four UTF-8 bytes, two UTF-16 units.
constexpr std::string_view Wide = "\xF0\x9F\x98\x80";

std::size_t Units(std::string_view text) { return text::Utf16Length(text); }

// `units` UTF-16 units of text without line breaks, of wide characters and then one "a" when the
// count is odd.
std::string Filler(std::size_t units) {
    std::string text;
    for (std::size_t i = 0; i < units / 2; ++i) text += Wide;
    if (units % 2 == 1) text += 'a';
    return text;
}

AssistantContext Tool(std::string tool = "W") {
    AssistantContext context;
    context.Tool = std::move(tool);
    return context;
}

// With Tool "W" the header is "CONTEXT\r\nTool: W\r\n" (18 units while the block is built), and the
// tail of a task of n units is "Task: ", the task, "\n" and "END CONTEXT" (n + 18 units).
constexpr std::int64_t HeaderUnits = 18;
std::int64_t TailUnits(std::size_t taskUnits) { return static_cast<std::int64_t>(taskUnits) + 18; }

TEST(ContextBlock, AToolAndATaskGiveFourLines) {
    EXPECT_EQ(AssistantPrompt::ContextBlock(Tool("Wrenhold"), "Reply with the single word OK."),
              "CONTEXT\nTool: Wrenhold\nTask: Reply with the single word OK.\nEND CONTEXT");
}

TEST(ContextBlock, AnAbsentToolStillWritesItsLine) {
    EXPECT_EQ(AssistantPrompt::ContextBlock(AssistantContext{}, "  go  "), "CONTEXT\nTool: \nTask: go\nEND CONTEXT");
}

TEST(ContextBlock, HeaderLinesAreTrimmedAndBlankOnesLeftOut) {
    AssistantContext context = Tool();
    context.Platform = "   ";
    context.Dialect = "T-SQL";
    context.SignedInAs = " ada@example.test ";
    context.Target = "  orders  ";
    context.Selection = "";
    EXPECT_EQ(AssistantPrompt::ContextBlock(context, "t"),
              "CONTEXT\nTool: W\nDialect: T-SQL\nSigned in as: ada@example.test\nTarget: orders\nTask: t\nEND CONTEXT");
}

TEST(ContextBlock, ConnectionLineNamesWhatIsPresentServerFirst) {
    struct Row {
        std::optional<std::string> Server, Database;
        std::string Line;
    };
    for (const Row& row : {Row{"db1", std::nullopt, "Connection: server db1\n"},
                           Row{std::nullopt, "sales", "Connection: database sales\n"},
                           Row{" db1 ", "sales", "Connection: server  db1 , database sales\n"},
                           Row{" ", std::nullopt, ""}}) {
        AssistantContext context = Tool();
        context.Server = row.Server;
        context.Database = row.Database;
        EXPECT_EQ(AssistantPrompt::ContextBlock(context, "t"), "CONTEXT\nTool: W\n" + row.Line + "Task: t\nEND CONTEXT");
    }
}

TEST(ContextBlock, SectionsKeepTheirOrderAndBlankOnesAreLeftOut) {
    AssistantContext context = Tool();
    context.Output = "o1\no2";
    context.Rules = "  r1  ";
    context.Statistics = " \n ";
    context.Objects = "\nobj\n";
    EXPECT_EQ(AssistantPrompt::ContextBlock(context, "t"),
              "CONTEXT\nTool: W\nObjects:\nobj\nRules:\nr1\nOutput:\no1\no2\nTask: t\nEND CONTEXT");
}

TEST(ContextBlock, CrLfBecomesLfEverywhereAndALoneCrStays) {
    AssistantContext context = Tool("a\r\nb");
    context.Target = "x\ry";
    context.Objects = "1\r\n2";
    EXPECT_EQ(AssistantPrompt::ContextBlock(context, "q\r\nr"),
              "CONTEXT\nTool: a\nb\nTarget: x\ry\nObjects:\n1\n2\nTask: q\nr\nEND CONTEXT");
}

TEST(ContextBlock, SecretsAndHeartbeatTokensReachTheBlockOnlyScrubbed) {
    AssistantContext context = Tool();
    context.Target = "Server=db;Password=hunter2secret";
    context.Objects = "heartbeat https://ops.example:8450/heartbeat/Tok_en-1234567 every 5 minutes";
    context.Output = "Authorization: Bearer abcdefghijklmnopqrstuvwxyz0123456789";
    const std::string block =
        AssistantPrompt::ContextBlock(context, "why does https://ops.example:8450/HEARTBEAT/zz9988776655 fail?");
    for (const char* secret : {"hunter2secret", "Tok_en-1234567", "abcdefghijklmnopqrstuvwxyz0123456789", "zz9988776655"})
        EXPECT_EQ(block.find(secret), std::string::npos) << secret << " in " << block;
    EXPECT_NE(block.find("https://ops.example:8450/heartbeat/<token> every 5 minutes"), std::string::npos) << block;
    EXPECT_NE(block.find("Task: why does https://ops.example:8450/HEARTBEAT/<token> fail?"), std::string::npos) << block;
}

// The only section's budget with Tool "W" and a task of `taskUnits` units.
std::int64_t OnlyBudget(std::size_t taskUnits) { return 32765 - (HeaderUnits + TailUnits(taskUnits) + 7); }

TEST(ContextBlock, ASectionOfExactlyItsBudgetIsWrittenWholeAndTheBlockIsAtTheLimit) {
    const std::int64_t budget = OnlyBudget(1);
    ASSERT_EQ(budget, 32721);
    AssistantContext context = Tool();
    context.Objects = "first line\n" + Filler(static_cast<std::size_t>(budget) - 11);
    const std::string block = AssistantPrompt::ContextBlock(context, "t");
    EXPECT_EQ(block, "CONTEXT\nTool: W\nObjects:\n" + *context.Objects + "\nTask: t\nEND CONTEXT");
    // 32,768 while built; the header's two CR LF pairs then lose a unit each.
    EXPECT_EQ(Units(block), 32766U);
}

TEST(ContextBlock, OneUnitOverTheBudgetCutsAtTheLastLineBreakAtTheCutIndex) {
    const std::int64_t budget = OnlyBudget(1);
    const auto cutIndex = static_cast<std::size_t>(budget - 136);  // 32585
    // A wide character ends right before the line break at the cut index; another line break
    // right after it is past the index and must not be taken.
    const std::string kept = "start\n" + Filler(cutIndex - 6);
    ASSERT_EQ(Units(kept), cutIndex);
    const std::string text = kept + "\n\n" + Filler(static_cast<std::size_t>(budget) + 1 - cutIndex - 2);
    ASSERT_EQ(Units(text), static_cast<std::size_t>(budget) + 1);
    AssistantContext context = Tool();
    context.Objects = text;

    const std::string block = AssistantPrompt::ContextBlock(context, "t");

    const std::string section = kept + "\n" + std::string(Notice);
    EXPECT_EQ(Units(section), static_cast<std::size_t>(budget));
    EXPECT_EQ(block, "CONTEXT\nTool: W\nObjects:\n" + section + "\nTask: t\nEND CONTEXT");
}

TEST(ContextBlock, ASectionOverItsBudgetOf135OrLessIsLeftOutAndOf136HoldsOnlyTheNotice) {
    AssistantContext context = Tool();
    context.Objects = "line one\nline two\n" + Filler(400);
    // Tasks of wide characters: their length in UTF-16 units sets the budget, not their bytes.
    const std::string task136 = Filler(32722 - 136);
    ASSERT_EQ(OnlyBudget(Units(task136)), 136);
    EXPECT_EQ(AssistantPrompt::ContextBlock(context, task136),
              "CONTEXT\nTool: W\nObjects:\n" + std::string(Notice) + "\nTask: " + task136 + "\nEND CONTEXT");

    const std::string task135 = Filler(32722 - 135);
    ASSERT_EQ(OnlyBudget(Units(task135)), 135);
    EXPECT_EQ(AssistantPrompt::ContextBlock(context, task135), "CONTEXT\nTool: W\nTask: " + task135 + "\nEND CONTEXT");
}

TEST(ContextBlock, ALaterShortSectionIsWrittenWholeAfterAnEarlierOneIsLeftOut) {
    AssistantContext context = Tool();
    context.Objects = Filler(5000);
    context.Output = "x";  // reserves 6 + 1 + 3 = 10
    // Objects' budget: 32765 - (18 + tail + 7 + 10) = 100 with a tail of 32630, a task of 32612.
    const std::string task = Filler(32612);
    EXPECT_EQ(AssistantPrompt::ContextBlock(context, task),
              "CONTEXT\nTool: W\nOutput:\nx\nTask: " + task + "\nEND CONTEXT");
}

// `count` lines of `units` UTF-16 units each, the line break included, mostly wide characters.
std::string Lines(std::size_t count, std::size_t units) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "L" + Filler(units - 2) + "\n";
    return std::string(text::TrimEnd(text));
}

TEST(ContextBlock, AnEarlierSectionLeavesTheLaterOnesTheirReservesAtMost2048Each) {
    AssistantContext context = Tool();
    context.Objects = Lines(400, 100);  // line breaks at 99, 199, ...
    context.Rules = "r";                 // reserves 5 + 1 + 3 = 9
    context.Output = Lines(200, 50);     // reserves the cap, 2048; line breaks at 49, 99, ...

    // Objects: budget 32765 - (18 + 19 + 7 + 9 + 2048) = 30664, cut index 30528, so the cut
    // falls at the line break at 30499.
    const std::string objects = context.Objects->substr(0, text::CutUtf16(*context.Objects, 30499).size());
    // Output: budget 32765 - (18 + 19 + (9 + 30499 + 1 + 135 + 1) + 9 + 6) = 2068, cut index 1932,
    // so the cut falls at the line break at 1899.
    const std::string output = context.Output->substr(0, text::CutUtf16(*context.Output, 1899).size());
    EXPECT_EQ(AssistantPrompt::ContextBlock(context, "t"),
              "CONTEXT\nTool: W\nObjects:\n" + objects + "\n" + std::string(Notice) + "\nRules:\nr\nOutput:\n" +
                  output + "\n" + std::string(Notice) + "\nTask: t\nEND CONTEXT");
}

TEST(ContextBlock, AnEarlierSectionUsesAllButTheReserves) {
    AssistantContext context = Tool();
    context.Output = "o";  // reserves 10
    const std::int64_t budget = 32765 - (HeaderUnits + TailUnits(1) + 7 + 10);
    context.Objects = Filler(static_cast<std::size_t>(budget));
    EXPECT_EQ(AssistantPrompt::ContextBlock(context, "t"),
              "CONTEXT\nTool: W\nObjects:\n" + *context.Objects + "\nOutput:\no\nTask: t\nEND CONTEXT");
    context.Objects = "a\n" + Filler(static_cast<std::size_t>(budget) - 1);
    EXPECT_EQ(AssistantPrompt::ContextBlock(context, "t"),
              "CONTEXT\nTool: W\nObjects:\na\n" + std::string(Notice) + "\nOutput:\no\nTask: t\nEND CONTEXT");
}

TEST(ContextBlock, ATaskLongerThanTheLimitLeavesEverySectionOutAndIsNeverCut) {
    AssistantContext context = Tool();
    context.Objects = "a";
    context.Output = "b";
    const std::string task = Filler(40001);
    EXPECT_EQ(AssistantPrompt::ContextBlock(context, task), "CONTEXT\nTool: W\nTask: " + task + "\nEND CONTEXT");
}

struct FitCase {
    const char* Name;
    std::string Text;
    std::int64_t Budget;
    std::string Result;

    friend void PrintTo(const FitCase& row, std::ostream* out) { *out << row.Name; }
};

class FitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTest, CutsAtAWholeLineWithinTheBudget) {
    EXPECT_EQ(AssistantPrompt::Fit(GetParam().Text, GetParam().Budget), GetParam().Result);
    if (GetParam().Result != GetParam().Text) {
        EXPECT_LE(static_cast<std::int64_t>(Units(GetParam().Result)), std::max<std::int64_t>(GetParam().Budget, 135));
    }
}

const std::string N(Notice);

INSTANTIATE_TEST_SUITE_P(
    Table, FitTest,
    ::testing::Values(
        FitCase{"fits", "ab\ncd", 5, "ab\ncd"}, FitCase{"fits with small budget", "x", 1, "x"},
        FitCase{"wide text fits by units", Filler(10), 10, Filler(10)},
        // 150 units, budget 146: the cut index is 10; a line break at 10 is taken.
        FitCase{"break at the cut index", Filler(10) + "\n" + Filler(139), 146, Filler(10) + "\n" + N},
        // The same break one unit later is past the index; an earlier one at 4 is taken.
        FitCase{"break past the cut index", "abcd\n" + Filler(6) + "\n" + Filler(138), 146, "abcd\n" + N},
        // A wide character over indexes 10 and 11 then a break at 12: counting code points would
        // put the break at 11 and take it.
        FitCase{"wide character at the cut index", "abc\n" + Filler(6) + std::string(Wide) + "\n" + Filler(137), 147,
                "abc\n" + N},
        FitCase{"no break before the index", Filler(200) + "\nrest", 204, N},
        FitCase{"break only at index zero", "\n" + Filler(300), 200, N},
        FitCase{"budget under the margin", "a\nb\n" + Filler(300), 100, N},
        FitCase{"negative budget", "a\nb", -5, N}),
    [](const ::testing::TestParamInfo<FitCase>& param) {
        std::string name = param.param.Name;
        for (char& c : name) c = c == ' ' ? '_' : c;
        return name;
    });

TEST(ScrubContext, ToolIsAlwaysPresentAndBlankMembersAbsent) {
    AssistantContext context;
    context.Platform = "  ";
    context.Rules = "password=hunter2secret";
    const AssistantContext scrubbed = AssistantPrompt::Scrub(context);
    EXPECT_EQ(scrubbed.Tool, "");
    EXPECT_EQ(scrubbed.Platform, std::nullopt);
    ASSERT_TRUE(scrubbed.Rules);
    EXPECT_EQ(scrubbed.Rules->find("hunter2secret"), std::string::npos);
}

}  // namespace
}  // namespace wrenhold::assistant
