#pragma once

#include <cstdint>

namespace wrenhold::assistant {

// Whose entry a message of the conversation is.
enum class AssistantRole : std::int32_t {
    User = 0,       // a question, or the turn that carries the CONTEXT block
    Assistant = 1,  // the model's answer text
    Action = 2,     // the model's call of an action
    Result = 3,     // the result of such a call
};

// The model providers the assistant can talk to.
enum class AssistantProvider : std::int32_t {
    Anthropic = 0,
    OpenAI = 1,
};

}  // namespace wrenhold::assistant
