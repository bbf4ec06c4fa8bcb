#include "assistant/AssistantSystemPrompt.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::assistant {
namespace {

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t at = text.find(separator, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + separator.size();
    }
}

TEST(AssistantSystemPromptTest, ItIsFourBlocksOfCrLfLinesWithNoFinalLineBreak) {
    const std::string_view prompt = AssistantSystemPrompt::Text;
    for (const char c : prompt) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "one byte a character";
    EXPECT_FALSE(prompt.ends_with("\n") || prompt.ends_with("\r"));
    for (std::size_t i = 0; i < prompt.size(); ++i) {
        const bool lineFeed = prompt[i] == '\n';
        const bool carriageReturn = prompt[i] == '\r';
        ASSERT_TRUE(!lineFeed || (i > 0 && prompt[i - 1] == '\r')) << "a bare LF at " << i;
        ASSERT_TRUE(!carriageReturn || (i + 1 < prompt.size() && prompt[i + 1] == '\n')) << "a bare CR at " << i;
    }

    const std::vector<std::string> blocks = Split(prompt, "\r\n\r\n");
    ASSERT_EQ(blocks.size(), 4u);
    const struct {
        std::size_t Lines;
        const char* First;
    } shapes[] = {
        {1, "You are the Wrenhold AI Assistant, a helper inside a Wrenhold developer tool."},
        {4, "Facts about your situation"},
        {9, "Rules"},
        {5, "Output format"},
    };
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::string> lines = Split(blocks[i], "\r\n");
        EXPECT_EQ(lines.size(), shapes[i].Lines);
        EXPECT_EQ(lines.front(), shapes[i].First);
        for (const std::string& line : lines) EXPECT_FALSE(line.empty() || line.front() == ' ' || line.back() == ' ');
    }
    EXPECT_EQ(Split(blocks[3], "\r\n").back(), "- No headings, no tables, no em dashes.");
    EXPECT_TRUE(Split(blocks[2], "\r\n").back().starts_with("8. You act only through the actions given to you as tools"));
}

}  // namespace
}  // namespace wrenhold::assistant
