#include "assistant/AssistantException.h"
#include "assistant/providers/AnthropicStream.h"
#include "assistant/providers/OpenAIStream.h"
#include "assistant/providers/ProviderJson.h"
#include "core/json/JsonReadError.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace wrenhold::assistant::providers {
namespace {

using core::http::SseEvent;

SseEvent Data(std::string data) { return SseEvent{std::nullopt, std::move(data)}; }
SseEvent Named(std::string name, std::string data) { return SseEvent{std::move(name), std::move(data)}; }

template <typename Stream>
struct Read {
    std::vector<std::string> Pieces;
    AssistantReply Reply;
};

template <typename Stream>
Read<Stream> ReadAll(const std::vector<SseEvent>& events, const char* model = "asked") {
    Stream stream(model, "sk-key");
    Read<Stream> read;
    for (const SseEvent& event : events) {
        if (std::optional<std::string> piece = stream.Take(event); piece && !piece->empty()) read.Pieces.push_back(*piece);
    }
    read.Reply = stream.Reply();
    return read;
}

std::vector<AssistantCall> CallsOf(const AssistantReply& reply) { return reply.Calls.value_or(std::vector<AssistantCall>{}); }

TEST(AnthropicStreamTest, AWholeAnswerGivesItsTextModelCountsStopReasonAndCalls) {
    const auto read = ReadAll<AnthropicStream>({
        Data(R"({"type":"message_start","message":{"model":"claude-x","usage":{"input_tokens":12}}})"),
        Data(R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})"),
        Data(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hel"}})"),
        Data(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":""}})"),
        Named("content_block_delta", R"({"index":0,"delta":{"type":"text_delta","text":"lo"}})"),
        Data(R"({"type":"content_block_start","index":3,"content_block":{"type":"tool_use","id":"c3","name":"late"}})"),
        Data(R"({"type":"content_block_start","index":1,"content_block":{"type":"tool_use","id":"c1","name":"early"}})"),
        Data(R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"{\"a\":"}})"),
        Data(R"({"type":"content_block_delta","index":9,"delta":{"type":"input_json_delta","partial_json":"lost"}})"),
        Data(R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"1}"}})"),
        Data(R"({"type":"content_block_stop","index":1})"),
        Data(R"({"type":"ping"})"),
        Data(R"({"type":"message_delta","delta":{"stop_reason":"tool_use"},"usage":{"output_tokens":34}})"),
        Data(R"({"type":"message_delta","delta":{"stop_reason":null}})"),
        Data(R"({"type":"message_stop"})"),
    });
    EXPECT_EQ(read.Pieces, (std::vector<std::string>{"Hel", "lo"}));
    EXPECT_EQ(read.Reply.Text, "Hello");
    EXPECT_EQ(read.Reply.Model, "claude-x");
    EXPECT_EQ(read.Reply.InputTokens, 12);
    EXPECT_EQ(read.Reply.OutputTokens, 34);
    EXPECT_EQ(read.Reply.StopReason, "tool_use");
    EXPECT_FALSE(read.Reply.Refused);
    EXPECT_EQ(CallsOf(read.Reply), (std::vector<AssistantCall>{{"c1", "early", "{\"a\":1}"}, {"c3", "late", "{}"}}));
}

TEST(AnthropicStreamTest, ASecondStartUnderAnIndexReplacesTheFirstCall) {
    const auto read = ReadAll<AnthropicStream>({
        Data(R"({"type":"content_block_start","index":0,"content_block":{"type":"tool_use","id":"a","name":"one"}})"),
        Data(R"({"type":"content_block_delta","index":0,"delta":{"type":"input_json_delta","partial_json":"{}"}})"),
        Data(R"({"type":"content_block_start","index":0,"content_block":{"type":"tool_use","id":"b","name":null}})"),
    });
    EXPECT_EQ(CallsOf(read.Reply), (std::vector<AssistantCall>{{"b", "", "{}"}}));
}

TEST(AnthropicStreamTest, NoEventsGiveAnEmptyReplyOfTheModelAskedFor) {
    const auto read = ReadAll<AnthropicStream>({});
    EXPECT_EQ(read.Reply, (AssistantReply{"", "asked", 0, 0, std::nullopt, false, std::nullopt}));
    EXPECT_TRUE(ReadAll<AnthropicStream>({Data(R"({"type":"message_delta","delta":{"stop_reason":"refusal"}})")}).Reply.Refused);
}

TEST(AnthropicStreamTest, AnErrorEventStopsTheAnswerWithItsMessageMasked) {
    AnthropicStream stream("m", "sk-key");
    (void)stream.Take(Data(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"part"}})"));
    try {
        (void)stream.Take(Named("error", R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded sk-key"}})"));
        ADD_FAILURE() << "no exception";
    } catch (const AssistantException& e) {
        EXPECT_STREQ(e.what(), "Anthropic stopped the answer: Overloaded ***");
    }
}

TEST(AnthropicStreamTest, AnEventThatLacksWhatItsRuleNeedsFailsAsNoAssistantException) {
    const char* broken[] = {
        "not json",
        R"({"type":"content_block_start","content_block":{"type":"tool_use","id":"a","name":"b"}})",
        R"({"type":"content_block_start","index":0,"content_block":{"type":"tool_use","name":"b"}})",
        R"({"type":"content_block_start","index":"0","content_block":{"type":"tool_use","id":"a","name":"b"}})",
        R"({"type":"content_block_delta","delta":{"type":"text_delta"}})",
        R"({"type":"content_block_delta","delta":{"type":"text_delta","text":5}})",
        R"({"type":"message_start","message":{"usage":{"input_tokens":"many"}}})",
    };
    for (const char* data : broken) {
        SCOPED_TRACE(data);
        AnthropicStream stream("m", "k");
        try {
            (void)stream.Take(Data(data));
            ADD_FAILURE() << "no exception";
        } catch (const AssistantException&) {
            ADD_FAILURE() << "an AssistantException";
        } catch (const std::runtime_error&) {
            SUCCEED();
        }
    }
}

TEST(AnthropicStreamTest, AnArgumentPieceThatIsNotTextFailsTheAnswerAndAMissingOneAddsNothing) {
    const auto started = Data(R"({"type":"content_block_start","index":0,"content_block":{"type":"tool_use","id":"a","name":"b"}})");
    for (const char* piece : {"5", "null", "true", "{}", R"(["{}"])"}) {
        SCOPED_TRACE(piece);
        AnthropicStream stream("m", "k");
        (void)stream.Take(started);
        const std::string data =
            std::string(R"({"type":"content_block_delta","index":0,"delta":{"type":"input_json_delta","partial_json":)") +
            piece + "}}";
        EXPECT_THROW((void)stream.Take(Data(data)), ProviderAnswerException);
    }

    AnthropicStream stream("m", "k");
    (void)stream.Take(started);
    (void)stream.Take(Data(R"({"type":"content_block_delta","index":0,"delta":{"type":"input_json_delta"}})"));
    (void)stream.Take(Data(R"({"type":"content_block_delta","index":0,"delta":{"type":"input_json_delta","partial_json":"{}"}})"));
    const AssistantReply reply = stream.Reply();
    ASSERT_TRUE(reply.Calls);
    EXPECT_EQ(reply.Calls->at(0).Arguments, "{}");
}

TEST(OpenAIStreamTest, AWholeAnswerGivesItsTextModelCountsFinishReasonAndCalls) {
    const auto read = ReadAll<OpenAIStream>({
        Data(R"({"model":"gpt-x","choices":[{"delta":{"role":"assistant","content":"Hi"}}]})"),
        Data(R"({"model":null,"choices":[{"delta":{"content":null}},{"delta":{"content":"second choice"}}]})"),
        Data(R"({"choices":[{"delta":{"content":" there"}}]})"),
        Data(R"({"choices":[{"delta":{"tool_calls":[{"index":2,"id":"c2","function":{"name":"later","arguments":"{\"b\""}}]}}]})"),
        Data(R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"c0","function":{"name":"first"}}]}}]})"),
        Data(R"({"choices":[{"delta":{"tool_calls":[{"index":2,"function":{"arguments":":2}"}}]}}]})"),
        Data(R"({"choices":[{"delta":{},"finish_reason":"tool_calls"}]})"),
        Data(R"({"usage":null,"choices":[{"delta":{},"finish_reason":null}]})"),
        Data(R"({"usage":{"prompt_tokens":5,"completion_tokens":7},"choices":[]})"),
        Data("[DONE]"),
        Data(R"({"choices":[{"delta":{"content":"after done"}}]})"),
        Data("not even json after done"),
    });
    EXPECT_EQ(read.Pieces, (std::vector<std::string>{"Hi", " there"}));
    EXPECT_EQ(read.Reply.Text, "Hi there");
    EXPECT_EQ(read.Reply.Model, "gpt-x");
    EXPECT_EQ(read.Reply.InputTokens, 5);
    EXPECT_EQ(read.Reply.OutputTokens, 7);
    EXPECT_EQ(read.Reply.StopReason, "tool_calls");
    EXPECT_EQ(CallsOf(read.Reply), (std::vector<AssistantCall>{{"c0", "first", "{}"}, {"c2", "later", "{\"b\":2}"}}));
}

TEST(OpenAIStreamTest, APieceWithoutItsIndexBelongsToTheCallOpenedNext) {
    const auto twoKnown = ReadAll<OpenAIStream>({
        Data(R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"a"},{"index":1,"id":"b"}]}}]})"),
        Data(R"({"choices":[{"delta":{"tool_calls":[{"id":"c","function":{"name":"n","arguments":"{}"}}]}}]})"),
    });
    EXPECT_EQ(CallsOf(twoKnown.Reply), (std::vector<AssistantCall>{{"a", "", "{}"}, {"b", "", "{}"}, {"c", "n", "{}"}}));
    const auto oneUnderOne = ReadAll<OpenAIStream>({
        Data(R"({"choices":[{"delta":{"tool_calls":[{"index":1,"id":"x","function":{"name":"f","arguments":"{\"q\""}}]}}]})"),
        Data(R"({"choices":[{"delta":{"tool_calls":[{"function":{"arguments":":1}"}}]}}]})"),
    });
    EXPECT_EQ(CallsOf(oneUnderOne.Reply), (std::vector<AssistantCall>{{"x", "f", "{\"q\":1}"}}));
}

TEST(OpenAIStreamTest, AContentFilterIsARefusalAndAnErrorObjectStopsTheAnswer) {
    const auto refused = ReadAll<OpenAIStream>({Data(R"({"choices":[{"delta":{"content":"par"},"finish_reason":"content_filter"}]})")});
    EXPECT_TRUE(refused.Reply.Refused);
    EXPECT_EQ(refused.Reply.Text, "par");
    EXPECT_FALSE(ReadAll<OpenAIStream>({Data(R"({"error":"just text"})")}).Reply.Refused);

    OpenAIStream stream("m", "sk-key");
    try {
        (void)stream.Take(Data(R"({"error":{"message":"Rate limit for sk-key","type":"requests"}})"));
        ADD_FAILURE() << "no exception";
    } catch (const AssistantException& e) {
        EXPECT_STREQ(e.what(), "OpenAI stopped the answer: Rate limit for ***");
    }
}

TEST(OpenAIStreamTest, AChunkThatIsNotJsonOrAWrongIntegerFailsAsNoAssistantException) {
    for (const char* data : {"{oops", R"({"usage":{"prompt_tokens":"5"}})", R"({"choices":[{"delta":{"tool_calls":[{"index":"0"}]}}]})"}) {
        SCOPED_TRACE(data);
        OpenAIStream stream("m", "k");
        try {
            (void)stream.Take(Data(data));
            ADD_FAILURE() << "no exception";
        } catch (const AssistantException&) {
            ADD_FAILURE() << "an AssistantException";
        } catch (const std::runtime_error&) {
            SUCCEED();
        }
    }
}

}  // namespace
}  // namespace wrenhold::assistant::providers
