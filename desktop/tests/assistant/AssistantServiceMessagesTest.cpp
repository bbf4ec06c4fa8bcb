#include "ProviderTesting.h"

#include "assistant/AssistantException.h"
#include "assistant/AssistantPrompt.h"
#include "assistant/AssistantService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wrenhold::assistant::testing {
namespace {

// A message as role letter and text ("U:q", "A:a", "C:c", "R:r"), for short tables.
std::string Short(const AssistantMessage& message) {
    static constexpr const char* Letters[] = {"U", "A", "C", "R"};
    return std::string(Letters[static_cast<int>(message.Role)]) + ":" + message.Text;
}

AssistantRequest Request(std::vector<AssistantMessage> history, std::string task) {
    AssistantRequest request;
    request.Context.Tool = "Wrenhold";
    request.History = std::move(history);
    request.Task = std::move(task);
    return request;
}

struct ShapeCase {
    const char* Name;
    std::vector<AssistantMessage> History;
    std::string Task;
    std::vector<std::string> Sent;  // the shaped history, before the new turn
    std::string SentTask;           // the task the new turn's CONTEXT block carries
};

TEST(AssistantServiceMessagesTest, TheHistoryIsShapedIntoATurnOrderEveryProviderTakes) {
    const ShapeCase cases[] = {
        {"leading answer dropped", {AssistantText("a0"), UserMessage("q1"), AssistantText("a1")}, "q2", {"U:q1", "A:a1"}, "q2"},
        {"trailing question dropped", {UserMessage("q1"), AssistantText("a1"), UserMessage("q2")}, "q2", {"U:q1", "A:a1"}, "q2"},
        {"only one trailing question dropped", {UserMessage("q1"), UserMessage("q2")}, "q3", {"U:q1"}, "q3"},
        {"results carry on",
         {UserMessage("q"), ActionCall("c", "1", "run", "{}"), ActionResult("1", "r")},
         "",
         {"U:q", "C:c", "R:r"},
         std::string(AssistantService::CarryOnTask)},
        {"a given task is kept after results",
         {UserMessage("q"), ActionCall("c", "1", "run", "{}"), ActionResult("1", "r")},
         "next",
         {"U:q", "C:c", "R:r"},
         "next"},
        {"a call without result dropped", {UserMessage("q"), ActionCall("c", "1", "run", "{}")}, "", {"U:q"}, ""},
        {"calls without result dropped, then the question",
         {UserMessage("q"), ActionCall("c1", "1", "run", "{}"), ActionCall("c2", "2", "run", "{}")},
         " ",
         {"U:q"},
         ""},
        {"orphan results after the first question dropped",
         {ActionResult("0", "r0"), UserMessage("q"), ActionResult("1", "r1"), ActionResult("2", "r2"), AssistantText("a")},
         "t",
         {"U:q", "A:a"},
         "t"},
        {"blank talk left out, empty call kept",
         {UserMessage("q"), AssistantText("   "), ActionCall("", "1", "run", "{}"), ActionResult("1", ""), UserMessage("\t")},
         "",
         {"U:q", "C:", "R:"},
         std::string(AssistantService::CarryOnTask)},
        {"no question at all sends nothing before the turn",
         {AssistantText("a"), ActionCall("c", "1", "run", "{}"), ActionResult("1", "r")},
         "t",
         {},
         "t"},
        {"an empty history", {}, "t", {}, "t"},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<AssistantMessage> sent = AssistantService::Messages(Request(c.History, c.Task));
        ASSERT_FALSE(sent.empty());
        std::vector<std::string> shaped;
        for (std::size_t i = 0; i + 1 < sent.size(); ++i) shaped.push_back(Short(sent[i]));
        EXPECT_EQ(shaped, c.Sent);
        AssistantContext context;
        context.Tool = "Wrenhold";
        const AssistantMessage& turn = sent.back();
        EXPECT_EQ(turn.Role, AssistantRole::User);
        EXPECT_EQ(turn.Text, AssistantPrompt::ContextBlock(context, c.SentTask));
        EXPECT_FALSE(turn.CallId || turn.Action || turn.Arguments || turn.Images);
    }
}

TEST(AssistantServiceMessagesTest, OnlyTheLastTwentyMessagesOfALongHistoryAreSent) {
    std::vector<AssistantMessage> history;
    for (int i = 0; i < 30; ++i) {
        history.push_back(i % 2 == 0 ? UserMessage("q" + std::to_string(i)) : AssistantText("a" + std::to_string(i)));
    }
    const std::vector<AssistantMessage> sent = AssistantService::Messages(Request(history, "next"));
    ASSERT_EQ(sent.size(), 21u);
    EXPECT_EQ(Short(sent.front()), "U:q10");
    EXPECT_EQ(Short(sent[19]), "A:a29");
}

TEST(AssistantServiceMessagesTest, TheWindowOfTwentyIsTakenBeforeBlankMessagesAreLeftOut) {
    std::vector<AssistantMessage> history = {UserMessage("old"), AssistantText("older answer")};
    for (int i = 0; i < 20; ++i) history.push_back(i == 0 ? UserMessage("q") : AssistantText(" "));
    const std::vector<AssistantMessage> sent = AssistantService::Messages(Request(history, "next"));
    // The window holds "q" and nineteen blank answers; nothing older comes back to fill it.
    EXPECT_EQ(sent.size(), 1u);
}

TEST(AssistantServiceMessagesTest, AQuestionWhoseActionsOutgrowTheWindowKeepsItsQuestion) {
    std::vector<AssistantMessage> history = {UserMessage("earlier"), AssistantText("earlier answer"),
                                             UserMessage("q")};
    for (int i = 0; i < 12; ++i) {
        const std::string id = "c" + std::to_string(i);
        history.push_back(ActionCall("", id, "list_monitors", "{}"));
        history.push_back(ActionResult(id, "r" + std::to_string(i)));
    }
    const std::vector<AssistantMessage> sent = AssistantService::Messages(Request(history, ""));
    // The question, then the newest nine whole calls with their results (the window's oldest result
    // lost its call), then the new turn, which carries on with them.
    ASSERT_EQ(sent.size(), 20u);
    EXPECT_EQ(Short(sent.front()), "U:q");
    EXPECT_EQ(sent[1].Role, AssistantRole::Action);
    EXPECT_EQ(sent[1].CallId, "c3");
    EXPECT_EQ(Short(sent[18]), "R:r11");
    EXPECT_NE(sent.back().Text.find(AssistantService::CarryOnTask), std::string::npos);
}

TEST(AssistantServiceMessagesTest, TextsAreScrubbedAndEarlierImagesAreNotSentAgain) {
    const std::string address = "http://127.0.0.1:8080/heartbeat/abcdefghijklmnopqrstuvwxyz012345";
    const AssistantImage image{"image/png", "iVBORw0KGgo="};
    const std::vector<AssistantMessage> history = {
        UserMessage("ping " + address, std::vector<AssistantImage>{image}),
        ActionCall("calling", "1", "open", R"({"url":")" + address + R"("})"),
        ActionResult("1", "done"),
    };
    AssistantRequest request = Request(history, "");
    request.Images = std::vector<AssistantImage>{image, image};
    const std::vector<AssistantMessage> sent = AssistantService::Messages(request);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].Text, "ping http://127.0.0.1:8080/heartbeat/<token>");
    EXPECT_FALSE(sent[0].Images);
    EXPECT_EQ(sent[1].Arguments, R"({"url":"http://127.0.0.1:8080/heartbeat/<token>"})");
    EXPECT_EQ(sent[1].CallId, "1");
    EXPECT_EQ(sent[1].Action, "open");
    EXPECT_EQ(sent[3].Images, request.Images);
}

TEST(AssistantServiceMessagesTest, AnEmptyImageListSendsNoImagesAndFiveImagesAreRefused) {
    AssistantRequest request = Request({}, "t");
    request.Images = std::vector<AssistantImage>{};
    EXPECT_FALSE(AssistantService::Messages(request).back().Images);

    request.Images = std::vector<AssistantImage>(5, AssistantImage{"image/png", "iVBORw0KGgo="});
    EXPECT_THROW((void)AssistantService::Messages(request), AssistantException);
}

}  // namespace
}  // namespace wrenhold::assistant::testing
