#include "assistant/AssistantRecordText.h"

#include <gtest/gtest.h>

#include <chrono>

namespace wrenhold::assistant {
namespace {

TEST(AssistantRecordText, ListsTheMembersInDeclaredOrderWithAbsentOnesEmpty) {
    EXPECT_EQ(ToString(AssistantCall{"c1", "open_monitor", "{}"}),
              "AssistantCall { Id = c1, Name = open_monitor, Arguments = {} }");
    EXPECT_EQ(ToString(AssistantMessage{AssistantRole::Action, "", "c1", "open_monitor", std::nullopt, std::nullopt}),
              "AssistantMessage { Role = Action, Text = , CallId = c1, Action = open_monitor, Arguments = , Images =  }");
    EXPECT_EQ(ToString(AssistantAction{"check_now", "Runs a check.", "{}", true}),
              "AssistantAction { Name = check_now, Description = Runs a check., Parameters = {}, Changes = True }");
    EXPECT_EQ(ToString(AssistantSettings{AssistantProvider::OpenAI, std::nullopt, "gpt-5"}),
              "AssistantSettings { Provider = OpenAI, Endpoint = , Model = gpt-5 }");
}

TEST(AssistantRecordText, ListsPrintTheirElementsAndTheReplyEndsWithItsComputedMembers) {
    AssistantReply reply{"Hi", "m", 12, 3, "tool_use", false, std::vector<AssistantCall>{{"c1", "a", "{}"}}};
    EXPECT_EQ(ToString(reply),
              "AssistantReply { Text = Hi, Model = m, InputTokens = 12, OutputTokens = 3, StopReason = tool_use, "
              "Refused = False, Calls = [ AssistantCall { Id = c1, Name = a, Arguments = {} } ], WasCut = False, "
              "NeedsActions = True }");
    reply.Calls = std::vector<AssistantCall>{};
    reply.StopReason = "length";
    EXPECT_NE(ToString(reply).find("Calls = [ ], WasCut = True, NeedsActions = False }"), std::string::npos);
}

TEST(AssistantRecordText, ModelsShowTheirReleaseInUtc) {
    using namespace std::chrono;
    const AssistantModel model{"claude-x", "Claude X", sys_days{2025y / May / 14} + 9h + 30min};
    EXPECT_EQ(ToString(model), "AssistantModel { Id = claude-x, Name = Claude X, Released = 2025-05-14T09:30:00Z }");
    EXPECT_EQ(ToString(AssistantModel{"gpt", "gpt", std::nullopt}), "AssistantModel { Id = gpt, Name = gpt, Released =  }");
}

}  // namespace
}  // namespace wrenhold::assistant
