#pragma once

#include "assistant/AssistantRecords.h"
#include "core/http/SseParser.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace wrenhold::assistant::providers {

// Reads the events of one streamed Messages answer into a reply: the answer text, the model, the
// token counts, the stop reason and the tool calls, whose arguments arrive in pieces.
class AnthropicStream {
public:
    // The model asked for, the reply's model until the answer names its own; the key, which an error
    // event's message never shows.
    AnthropicStream(std::string model, std::string key);

    // Takes the next event; gives the piece of answer text it carries, if any. Fails with
    // AssistantException for an error event and with ProviderAnswerException or JsonReadError for an
    // event this answer cannot have.
    [[nodiscard]] std::optional<std::string> Take(const core::http::SseEvent& event);

    // The reply once the stream has ended; the answer and the calls' arguments move into it.
    [[nodiscard]] AssistantReply Reply();

private:
    struct PendingCall {
        std::string Id;
        std::string Name;
        std::string Arguments;
    };

    std::string key_;
    std::string text_;
    std::string model_;
    std::int32_t inputTokens_ = 0;
    std::int32_t outputTokens_ = 0;
    std::optional<std::string> stopReason_;
    std::map<std::int32_t, PendingCall> calls_;
};

}  // namespace wrenhold::assistant::providers
