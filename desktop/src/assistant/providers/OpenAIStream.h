#pragma once

#include "assistant/AssistantRecords.h"
#include "core/http/SseParser.h"

#include <boost/json/array.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace wrenhold::assistant::providers {

// Reads the chunks of one streamed Chat Completions answer into a reply: the answer text, the model,
// the token counts, the finish reason and the tool calls, whose pieces may come with or without their
// index.
class OpenAIStream {
public:
    // The model asked for, the reply's model until a chunk names its own; the key, which an error
    // chunk's message never shows.
    OpenAIStream(std::string model, std::string key);

    // Takes the next chunk; gives the piece of answer text it carries, if any. Fails with
    // AssistantException for an error chunk and with ProviderAnswerException or JsonReadError for a
    // chunk this answer cannot have.
    [[nodiscard]] std::optional<std::string> Take(const core::http::SseEvent& event);

    // True once "[DONE]" has come: nothing after it is read.
    [[nodiscard]] bool Done() const noexcept { return done_; }

    // The reply once the stream has ended or "[DONE]" came; the answer and the calls' arguments move
    // into it.
    [[nodiscard]] AssistantReply Reply();

private:
    struct PendingCall {
        std::string Id;
        std::string Name;
        std::string Arguments;
    };

    void TakeToolCalls(const boost::json::array& pieces);

    std::string key_;
    std::string text_;
    std::string model_;
    std::int32_t inputTokens_ = 0;
    std::int32_t outputTokens_ = 0;
    std::optional<std::string> finishReason_;
    std::map<std::int32_t, PendingCall> calls_;
    bool done_ = false;
};

}  // namespace wrenhold::assistant::providers
