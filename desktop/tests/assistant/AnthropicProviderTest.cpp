#include "ProviderTesting.h"

#include "assistant/providers/AnthropicProvider.h"
#include "assistant/providers/ProviderJson.h"
#include "core/json/JsonReadError.h"

#include <date/date.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wrenhold::assistant::testing {
namespace {

using namespace std::chrono_literals;
using providers::AnthropicProvider;
using ::testing::ElementsAre;

constexpr const char* Path = "/v1/messages";

std::string TextDelta(std::string_view text) {
    return fmt::format("event: content_block_delta\ndata: {{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{{\"type\":"
                       "\"text_delta\",\"text\":\"{}\"}}}}\n\n",
                       text);
}

class AnthropicProviderTest : public ProviderTest {
protected:
    AssistantReply Ask(std::string model, std::vector<AssistantMessage> messages, std::vector<AssistantAction> actions = {},
                       AssistantTextSink onText = nullptr) {
        AnthropicProvider provider;
        return runtime_.RunSync(provider.AskAsync(Settings(AssistantProvider::Anthropic, std::move(model)), PlantedKey,
                                                  "You help.", std::move(messages), std::move(actions), std::move(onText), {}));
    }
};

TEST_F(AnthropicProviderTest, ACurrentModelsRequestHasEveryHeaderAndMemberInOrder) {
    provider_.Script("POST", Path, StreamAnswer({}));
    const AssistantAction action{"select_monitor", "Selects a monitor.", R"({"type":"object"})", false};
    const AssistantAction broken{"broken", "Bad schema.", "{oops", false};
    (void)Ask(" CLAUDE-OPUS-5-20270101", {UserMessage("Why is web down? password=hunter2")}, {action, broken});

    ASSERT_EQ(provider_.Requests().size(), 1u);
    const auto requests = provider_.Requests();
    const auto& request = requests[0];
    EXPECT_EQ(request.Target, "/v1/messages");
    EXPECT_THAT(SentHeaders(request),
                ElementsAre(std::string("x-api-key: ") + PlantedKey, "anthropic-version: 2026-10-21", "accept: text/event-stream",
                            "anthropic-beta: server-side-fallback-2026-07-01", "Content-Type: application/json; charset=utf-8"));
    EXPECT_EQ(request.Body,
              R"({"model":" CLAUDE-OPUS-5-20270101","max_tokens":16000,"stream":true,"system":"You help.","fallbacks":"default",)"
              R"("output_config":{"effort":"medium"},"tools":[{"name":"select_monitor","description":"Selects a monitor.",)"
              R"("input_schema":{"type":"object"}},{"name":"broken","description":"Bad schema.","input_schema":{}}],)"
              R"("messages":[{"role":"user","content":"Why is web down? password=***"}]})");
}

TEST_F(AnthropicProviderTest, AnOlderModelGetsNoBetaHeaderNorTheCurrentMembersAndNoActionsNoTools) {
    EXPECT_FALSE(AnthropicProvider::IsCurrent("claude-opus-4-1"));
    EXPECT_FALSE(AnthropicProvider::IsCurrent("my-claude-opus-5"));
    EXPECT_TRUE(AnthropicProvider::IsCurrent("  claude-Mythos-5-x  "));
    provider_.Script("POST", Path, StreamAnswer({}));
    (void)Ask("claude-opus-4-1", {UserMessage("hi")});
    const auto requests = provider_.Requests();
    const auto& request = requests[0];
    EXPECT_THAT(SentHeaders(request),
                ElementsAre(std::string("x-api-key: ") + PlantedKey, "anthropic-version: 2026-10-21", "accept: text/event-stream",
                            "Content-Type: application/json; charset=utf-8"));
    EXPECT_EQ(request.Body,
              R"({"model":"claude-opus-4-1","max_tokens":16000,"stream":true,"system":"You help.",)"
              R"("messages":[{"role":"user","content":"hi"}]})");
}

TEST_F(AnthropicProviderTest, TheConversationIsWrittenTurnByTurn) {
    provider_.Script("POST", Path, StreamAnswer({}));
    const std::vector<AssistantImage> images = {{"image/png", "iVBORw=="}, {"image/jpeg", "/9j/"}};
    (void)Ask("claude-opus-4-1", {
                                     UserMessage("Look", images),
                                     AssistantText("Let me check."),
                                     ActionCall("  ", "c1", "read_history", R"({"days":1})"),
                                     ActionCall("And this.", "c2", "check_now", ""),
                                     ActionResult("c1", "3 failures"),
                                     ActionResult("c2", "ok"),
                                     UserMessage("Thanks"),
                                 });
    EXPECT_EQ(provider_.Requests()[0].Body,
              R"({"model":"claude-opus-4-1","max_tokens":16000,"stream":true,"system":"You help.","messages":[)"
              R"({"role":"user","content":[{"type":"image","source":{"type":"base64","media_type":"image/png","data":"iVBORw=="}},)"
              R"({"type":"image","source":{"type":"base64","media_type":"image/jpeg","data":"/9j/"}},{"type":"text","text":"Look"}]},)"
              R"({"role":"assistant","content":"Let me check."},)"
              R"({"role":"assistant","content":[{"type":"tool_use","id":"c1","name":"read_history","input":{"days":1}},)"
              R"({"type":"text","text":"And this."},{"type":"tool_use","id":"c2","name":"check_now","input":{}}]},)"
              R"({"role":"user","content":[{"type":"tool_result","tool_use_id":"c1","content":"3 failures"},)"
              R"({"type":"tool_result","tool_use_id":"c2","content":"ok"}]},)"
              R"({"role":"user","content":"Thanks"}]})");
}

TEST_F(AnthropicProviderTest, TextDeltasReachTheCallerOneByOneAsTheyArrive) {
    provider_.Script("POST", Path,
                     SlowStream({"event: message_start\ndata: {\"type\":\"message_start\",\"message\":{\"model\":\"claude-r\"}}\n\n",
                                 TextDelta("One"), TextDelta(" two"), TextDelta(" three"), ""},
                                300ms));
    TextPieces pieces;
    const auto start = std::chrono::steady_clock::now();
    const AssistantReply reply = Ask("claude-opus-4-1", {UserMessage("count")}, {}, pieces.Sink());
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_EQ(pieces.Pieces(), (std::vector<std::string>{"One", " two", " three"}));
    EXPECT_EQ(reply.Text, "One two three");
    EXPECT_EQ(reply.Model, "claude-r");
    const auto times = pieces.Times();
    ASSERT_EQ(times.size(), 3u);
    // Each piece came about when its event was sent, well before the body ended.
    EXPECT_LT(times[0] - start, 1000ms);
    EXPECT_GE(times[1] - times[0], 200ms);
    EXPECT_GE(times[2] - times[1], 200ms);
    EXPECT_GE(ended - times[2], 200ms);
}

TEST_F(AnthropicProviderTest, TheStreamIsReadWhateverItsLineEndsAndExtraLines) {
    const std::string message = "{\"type\":\"message_start\",\"message\":{\"model\":\"m2\",\"usage\":{\"input_tokens\":3}}}";
    const std::string delta = "{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"ok\"}}";
    const struct {
        const char* Name;
        std::vector<std::string> Pieces;
    } cases[] = {
        {"LF", {"data: " + message + "\n\ndata: " + delta + "\n\n"}},
        {"CR only", {"data: " + message + "\r\rdata: " + delta + "\r\r"}},
        {"CR LF split between pieces", {"data: " + message + "\r", "\n\r", "\ndata: " + delta + "\r\n\r\n"}},
        {"a byte-order mark split", {"\xEF\xBB", "\xBF" "data: " + message + "\n\ndata: " + delta + "\n\n"}},
        {"comments, id and retry lines", {": keep-alive\nid: 1\nretry: 500\ndata: " + message + "\n\n:x\n\nid: 2\ndata: " + delta + "\n\n"}},
        {"multi-line data", {"data: {\"type\":\"message_start\",\ndata: \"message\":{\"model\":\"m2\",\"usage\":{\"input_tokens\":3}}}\n\n"
                             "data: " + delta + "\n\n"}},
        {"no final blank line", {"data: " + message + "\n\ndata: " + delta}},
        {"one byte at a time", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> pieces = c.Pieces;
        if (pieces.empty()) {
            for (const char byte : "data: " + message + "\n\ndata: " + delta + "\n\n") pieces.emplace_back(1, byte);
        }
        provider_.Script("POST", Path, StreamAnswer(pieces));
        const AssistantReply reply = Ask("claude-opus-4-1", {UserMessage("q")});
        EXPECT_EQ(reply.Text, "ok");
        EXPECT_EQ(reply.Model, "m2");
        EXPECT_EQ(reply.InputTokens, 3);
    }
}

TEST_F(AnthropicProviderTest, ToolCallsSplitAcrossDeltasComeBackWhole) {
    provider_.Script(
        "POST", Path,
        StreamAnswer({
            "data: {\"type\":\"content_block_start\",\"index\":1,\"content_block\":{\"type\":\"tool_use\",\"id\":\"t1\",\"name\":\"select_monitor\"}}\n\n",
            "data: {\"type\":\"content_block_delta\",\"index\":1,\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"{\\\"na\"}}\n\n",
            "data: {\"type\":\"content_block_delta\",\"index\":1,\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"me\\\":\\\"web\\\"}\"}}\n\n",
            "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"tool_use\"},\"usage\":{\"output_tokens\":9}}\n\n",
        }));
    const AssistantReply reply = Ask("claude-opus-4-1", {UserMessage("q")});
    EXPECT_EQ(reply.Calls, (std::vector<AssistantCall>{{"t1", "select_monitor", R"({"name":"web"})"}}));
    EXPECT_TRUE(reply.NeedsActions());
    EXPECT_EQ(reply.OutputTokens, 9);
}

TEST_F(AnthropicProviderTest, AnErrorEventMidStreamFailsAfterTheTextBeforeIt) {
    provider_.Script("POST", Path,
                     StreamAnswer({TextDelta("partial"),
                                   fmt::format("event: error\ndata: {{\"type\":\"error\",\"error\":{{\"type\":\"overloaded_error\","
                                               "\"message\":\"Overloaded for {}\"}}}}\n\n",
                                               PlantedKey),
                                   TextDelta("never")}));
    TextPieces pieces;
    AnthropicProvider provider;
    EXPECT_EQ(AssistantFailure(runtime_, provider.AskAsync(Settings(AssistantProvider::Anthropic, "m"), PlantedKey, "s",
                                                           {UserMessage("q")}, {}, pieces.Sink(), {})),
              "Anthropic stopped the answer: Overloaded for ***");
    EXPECT_EQ(pieces.Pieces(), std::vector<std::string>{"partial"});
}

TEST_F(AnthropicProviderTest, EventDataThatIsNotJsonEndsTheAnswerAsNoAssistantException) {
    provider_.Script("POST", Path, StreamAnswer({TextDelta("a"), "data: <html>\n\n"}));
    EXPECT_THROW((void)Ask("m", {UserMessage("q")}), core::JsonReadError);
}

TEST_F(AnthropicProviderTest, TheModelListIsOnePageSortedNewestFirstWithUndatedModelsLast) {
    provider_.Script("GET", "/v1/models",
                     JsonAnswer(200, R"({"data":[
        {"id":"claude-b","display_name":"Claude B","created_at":"2026-01-01T00:00:00Z"},
        {"id":"claude-undated","display_name":null},
        {"id":"","display_name":"skipped"},
        {"display_name":"no id"},
        {"id":"claude-a","display_name":"Claude A","created_at":"2026-03-01T00:00:00+01:00"},
        {"id":"Claude-same","created_at":"2026-01-01T00:00:00Z"},
        {"id":"claude-bad-date","created_at":"soon"}
      ],"has_more":true})"));
    AnthropicProvider provider;
    const std::vector<AssistantModel> models =
        runtime_.RunSync(provider.ListModelsAsync(Settings(AssistantProvider::Anthropic, ""), PlantedKey, {}));
    const auto day = [](int month) { return std::chrono::system_clock::time_point(date::sys_days(date::year{2026} / month / 1)); };
    EXPECT_EQ(models, (std::vector<AssistantModel>{
                          {"claude-a", "Claude A", day(3) - std::chrono::hours(1)},
                          {"Claude-same", "Claude-same", day(1)},
                          {"claude-b", "Claude B", day(1)},
                          {"claude-bad-date", "claude-bad-date", std::nullopt},
                          {"claude-undated", "claude-undated", std::nullopt},
                      }));
    ASSERT_EQ(provider_.Requests().size(), 1u);
    EXPECT_EQ(provider_.Requests()[0].Target, "/v1/models?limit=1000");
    // The HTTP client names "*/*" when a request asks for no type of its own.
    EXPECT_THAT(SentHeaders(provider_.Requests()[0]),
                ElementsAre("Accept: */*", std::string("x-api-key: ") + PlantedKey, "anthropic-version: 2026-10-21"));
}

TEST_F(AnthropicProviderTest, AModelListWithoutDataIsEmptyAndOneThatIsNotJsonFails) {
    AnthropicProvider provider;
    provider_.Script("GET", "/v1/models", JsonAnswer(200, R"({"models":[]})"));
    EXPECT_TRUE(runtime_.RunSync(provider.ListModelsAsync(Settings(AssistantProvider::Anthropic, ""), PlantedKey, {})).empty());
    provider_.Script("GET", "/v1/models", JsonAnswer(200, "<html>"));
    EXPECT_THROW((void)runtime_.RunSync(provider.ListModelsAsync(Settings(AssistantProvider::Anthropic, ""), PlantedKey, {})),
                 core::JsonReadError);
}

}  // namespace
}  // namespace wrenhold::assistant::testing
