#include "ProviderTesting.h"

#include "assistant/providers/OpenAIProvider.h"
#include "assistant/providers/ProviderJson.h"
#include "core/json/JsonReadError.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wrenhold::assistant::testing {
namespace {

using namespace std::chrono_literals;
using providers::OpenAIProvider;
using ::testing::ElementsAre;

constexpr const char* Path = "/v1/chat/completions";

std::string ContentChunk(std::string_view text) {
    return fmt::format("data: {{\"model\":\"gpt-r\",\"choices\":[{{\"index\":0,\"delta\":{{\"content\":\"{}\"}}}}]}}\n\n", text);
}

class OpenAIProviderTest : public ProviderTest {
protected:
    AssistantReply Ask(std::string model, std::vector<AssistantMessage> messages, std::vector<AssistantAction> actions = {},
                       AssistantTextSink onText = nullptr, std::string system = "You help.") {
        OpenAIProvider provider;
        return runtime_.RunSync(provider.AskAsync(Settings(AssistantProvider::OpenAI, std::move(model)), PlantedKey,
                                                  std::move(system), std::move(messages), std::move(actions),
                                                  std::move(onText), {}));
    }
};

TEST_F(OpenAIProviderTest, TheRequestHasEveryHeaderAndMemberInOrder) {
    provider_.Script("POST", Path, StreamAnswer({"data: [DONE]\n\n"}));
    const AssistantAction action{"select_monitor", "Selects a monitor.", R"({"type":"object"})", false};
    (void)Ask("gpt-5", {UserMessage("Why? token=abc123secret")}, {action, {"blank", "No schema.", " ", false}});
    ASSERT_EQ(provider_.Requests().size(), 1u);
    const auto requests = provider_.Requests();
    const auto& request = requests[0];
    EXPECT_EQ(request.Target, Path);
    EXPECT_THAT(SentHeaders(request), ElementsAre(std::string("Authorization: Bearer ") + PlantedKey, "accept: text/event-stream",
                                                  "Content-Type: application/json; charset=utf-8"));
    EXPECT_EQ(request.Body,
              R"({"model":"gpt-5","stream":true,"stream_options":{"include_usage":true},"max_completion_tokens":16000,)"
              R"("messages":[{"role":"system","content":"You help."},{"role":"user","content":"Why? token=***"}],)"
              R"("tools":[{"type":"function","function":{"name":"select_monitor","description":"Selects a monitor.",)"
              R"("parameters":{"type":"object"}}},{"type":"function","function":{"name":"blank","description":"No schema.",)"
              R"("parameters":{}}}]})");
}

TEST_F(OpenAIProviderTest, TheConversationIsWrittenTurnByTurnAndAnEmptySystemTextStillGoes) {
    provider_.Script("POST", Path, StreamAnswer({}));
    (void)Ask("o3",
              {
                  UserMessage("Look", std::vector<AssistantImage>{{"image/png", "iVBORw=="}}),
                  AssistantText("Checking."),
                  ActionCall(" ", "c1", "read_history", R"({"days":1})"),
                  ActionCall("", "c2", "check_now", "  "),
                  ActionResult("c1", "3 failures"),
                  ActionResult("c2", "ok"),
                  ActionCall("First.", "c3", "a", "{}"),
                  ActionCall("Second.", "c4", "b", "{}"),
              },
              {}, nullptr, "");
    EXPECT_EQ(provider_.Requests()[0].Body,
              R"({"model":"o3","stream":true,"stream_options":{"include_usage":true},"max_completion_tokens":16000,"messages":[)"
              R"({"role":"system","content":""},)"
              R"({"role":"user","content":[{"type":"image_url","image_url":{"url":"data:image/png;base64,iVBORw=="}},)"
              R"({"type":"text","text":"Look"}]},)"
              R"({"role":"assistant","content":"Checking."},)"
              R"({"role":"assistant","content":null,"tool_calls":[)"
              R"({"id":"c1","type":"function","function":{"name":"read_history","arguments":"{\"days\":1}"}},)"
              R"({"id":"c2","type":"function","function":{"name":"check_now","arguments":"{}"}}]},)"
              R"({"role":"tool","tool_call_id":"c1","content":"3 failures"},)"
              R"({"role":"tool","tool_call_id":"c2","content":"ok"},)"
              R"({"role":"assistant","content":"First.\nSecond.","tool_calls":[)"
              R"({"id":"c3","type":"function","function":{"name":"a","arguments":"{}"}},)"
              R"({"id":"c4","type":"function","function":{"name":"b","arguments":"{}"}}]}]})");
}

TEST_F(OpenAIProviderTest, ContentPiecesReachTheCallerOneByOneAsTheyArrive) {
    provider_.Script("POST", Path, SlowStream({ContentChunk("One"), ContentChunk(" two"), ContentChunk(" three"), ""}, 300ms));
    TextPieces pieces;
    const auto start = std::chrono::steady_clock::now();
    const AssistantReply reply = Ask("gpt-5", {UserMessage("count")}, {}, pieces.Sink());
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_EQ(pieces.Pieces(), (std::vector<std::string>{"One", " two", " three"}));
    EXPECT_EQ(reply.Text, "One two three");
    EXPECT_EQ(reply.Model, "gpt-r");
    const auto times = pieces.Times();
    ASSERT_EQ(times.size(), 3u);
    EXPECT_LT(times[0] - start, 1000ms);
    EXPECT_GE(times[1] - times[0], 200ms);
    EXPECT_GE(times[2] - times[1], 200ms);
    EXPECT_GE(ended - times[2], 200ms);
}

TEST_F(OpenAIProviderTest, ReadingStopsAtDoneAndAStreamWithoutDoneIsReadToItsEnd) {
    const std::string usage = "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":4,\"completion_tokens\":6}}\n\n";
    const struct {
        const char* Name;
        std::vector<std::string> Pieces;
    } cases[] = {
        {"events after [DONE] are never read", {ContentChunk("ok"), usage, "data: [DONE]\n\n", "data: not json\n\n", ContentChunk("x")}},
        {"no [DONE]", {ContentChunk("ok"), usage}},
        {"CR LF and comments", {": hi\r\n\r\n" + ContentChunk("ok").substr(0, 20), ContentChunk("ok").substr(20), "\r\n" + usage}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        provider_.Script("POST", Path, StreamAnswer(c.Pieces));
        const AssistantReply reply = Ask("gpt-5", {UserMessage("q")});
        EXPECT_EQ(reply.Text, "ok");
        EXPECT_EQ(reply.InputTokens, 4);
        EXPECT_EQ(reply.OutputTokens, 6);
    }
}

TEST_F(OpenAIProviderTest, ToolCallsSplitAcrossChunksComeBackWholeInIndexOrder) {
    provider_.Script(
        "POST", Path,
        StreamAnswer({
            "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":2,\"id\":\"t2\",\"type\":\"function\",\"function\":{\"name\":\"check_now\",\"arguments\":\"\"}}]}}]}\n\n",
            "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"id\":\"t0\",\"function\":{\"name\":\"select_monitor\",\"arguments\":\"{\\\"na\"}}]}}]}\n\n",
            "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{\"arguments\":\"me\\\":\\\"web\\\"}\"}}]}}]}\n\n",
            "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"tool_calls\"}]}\n\n",
            "data: [DONE]\n\n",
        }));
    const AssistantReply reply = Ask("gpt-5", {UserMessage("q")});
    EXPECT_EQ(reply.Calls,
              (std::vector<AssistantCall>{{"t0", "select_monitor", R"({"name":"web"})"}, {"t2", "check_now", "{}"}}));
    EXPECT_EQ(reply.StopReason, "tool_calls");
}

TEST_F(OpenAIProviderTest, AnErrorChunkMidStreamFailsAfterTheTextBeforeIt) {
    provider_.Script("POST", Path,
                     StreamAnswer({ContentChunk("partial"),
                                   fmt::format("data: {{\"error\":{{\"message\":\"Server error for {}\",\"type\":\"server_error\"}}}}\n\n",
                                               PlantedKey),
                                   ContentChunk("never")}));
    TextPieces pieces;
    OpenAIProvider provider;
    EXPECT_EQ(AssistantFailure(runtime_, provider.AskAsync(Settings(AssistantProvider::OpenAI, "gpt-5"), PlantedKey, "s",
                                                           {UserMessage("q")}, {}, pieces.Sink(), {})),
              "OpenAI stopped the answer: Server error for ***");
    EXPECT_EQ(pieces.Pieces(), std::vector<std::string>{"partial"});
}

TEST_F(OpenAIProviderTest, ChunkDataThatIsNotJsonEndsTheAnswerAsNoAssistantException) {
    provider_.Script("POST", Path, StreamAnswer({ContentChunk("a"), "data: {\"choices\": [\n\n"}));
    EXPECT_THROW((void)Ask("gpt-5", {UserMessage("q")}), core::JsonReadError);
}

TEST(OpenAIChatModelTest, OnlyGptAndOModelsWithoutANonChatWordAreChatModels) {
    for (const char* chat : {"gpt-5", "GPT-4o-mini", "o3", "O4-mini", "o1-pro"}) EXPECT_TRUE(OpenAIProvider::IsChatModel(chat)) << chat;
    for (const char* other : {"gpt-4o-audio-preview", "gpt-image-1", "gpt-4o-search-preview", "gpt-3.5-turbo-instruct",
                              "gpt-5-codex", "gpt-realtime", "o4-mini-deep-research-computer-use", "omni-moderation-latest",
                              "text-embedding-3-large", "dall-e-3", "whisper-1", "gpt", "o", "davinci-002"}) {
        EXPECT_FALSE(OpenAIProvider::IsChatModel(other)) << other;
    }
}

TEST_F(OpenAIProviderTest, TheModelListHoldsChatModelsNewestFirstWithUndatedModelsLast) {
    provider_.Script("GET", "/v1/models", JsonAnswer(200, R"({"object":"list","data":[
        {"id":"gpt-4o","created":1715367049},
        {"id":"whisper-1","created":1677532384},
        {"id":"o3","created":1744225308},
        {"id":"gpt-undated"},
        {"id":"gpt-text-date","created":"yesterday"},
        {"id":"gpt-b","created":1715367049},
        {"id":null}
      ]})"));
    OpenAIProvider provider;
    const std::vector<AssistantModel> models =
        runtime_.RunSync(provider.ListModelsAsync(Settings(AssistantProvider::OpenAI, ""), PlantedKey, {}));
    const auto at = [](long long seconds) { return std::chrono::system_clock::time_point(std::chrono::seconds(seconds)); };
    EXPECT_EQ(models, (std::vector<AssistantModel>{{"o3", "o3", at(1744225308)},
                                                   {"gpt-4o", "gpt-4o", at(1715367049)},
                                                   {"gpt-b", "gpt-b", at(1715367049)},
                                                   {"gpt-text-date", "gpt-text-date", std::nullopt},
                                                   {"gpt-undated", "gpt-undated", std::nullopt}}));
    EXPECT_EQ(provider_.Requests()[0].Target, "/v1/models");
    EXPECT_THAT(SentHeaders(provider_.Requests()[0]), ElementsAre("Accept: */*", std::string("Authorization: Bearer ") + PlantedKey));
}

}  // namespace
}  // namespace wrenhold::assistant::testing
