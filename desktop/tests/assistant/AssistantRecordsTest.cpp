#include "assistant/AssistantRecords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace wrenhold::assistant {
namespace {

AssistantReply WithStop(std::optional<std::string> stopReason) {
    AssistantReply reply;
    reply.StopReason = std::move(stopReason);
    return reply;
}

TEST(AssistantReply, WasCutOnlyForTheExactLengthWords) {
    for (const char* word : {"max_tokens", "length"}) EXPECT_TRUE(WithStop(word).WasCut()) << word;
    for (const char* word : {"end_turn", "tool_use", "stop", "MAX_TOKENS", "Length", ""})
        EXPECT_FALSE(WithStop(word).WasCut()) << word;
    EXPECT_FALSE(WithStop(std::nullopt).WasCut());
}

TEST(AssistantReply, NeedsActionsOnlyWithAtLeastOneCall) {
    AssistantReply reply;
    EXPECT_FALSE(reply.NeedsActions());
    reply.Calls = std::vector<AssistantCall>{};
    EXPECT_FALSE(reply.NeedsActions());
    reply.Calls->push_back(AssistantCall{"call_1", "open_monitor", "{}"});
    EXPECT_TRUE(reply.NeedsActions());
}

TEST(AssistantRecords, CompareMemberByMember) {
    const AssistantMessage question{AssistantRole::User, "why?", std::nullopt, std::nullopt, std::nullopt,
                                    std::vector<AssistantImage>{{"image/png", "QUJD"}}};
    AssistantMessage other = question;
    EXPECT_EQ(question, other);
    other.Images->front().Data = "QUI=";
    EXPECT_NE(question, other);
    other = question;
    other.Images.reset();
    EXPECT_NE(question, other);
}

}  // namespace
}  // namespace wrenhold::assistant
