#pragma once

#include "assistant/AssistantEnums.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The records the screens, the assistant service and the provider clients pass between them. All are
// plain values compared member by member; a member that may be absent is a std::optional.
namespace wrenhold::assistant {

// An image attached to a question: one of the media types AssistantImages accepts, and its bytes as
// base64 text without a "data:" prefix.
struct AssistantImage {
    std::string MediaType;
    std::string Data;

    friend bool operator==(const AssistantImage&, const AssistantImage&) = default;
};

// One entry of the conversation.
struct AssistantMessage {
    AssistantRole Role{AssistantRole::User};
    // User: the question (or the CONTEXT block); Assistant: the answer; Action: any text the model
    // wrote with the call (may be empty); Result: the action's output.
    std::string Text;
    std::optional<std::string> CallId;     // Action and Result: the call's id (a Result answers that call)
    std::optional<std::string> Action;     // Action: the name of the action called
    std::optional<std::string> Arguments;  // Action: the call's arguments as JSON text
    std::optional<std::vector<AssistantImage>> Images;  // User: the images of that turn

    friend bool operator==(const AssistantMessage&, const AssistantMessage&) = default;
};

// An action a screen offers the model.
struct AssistantAction {
    std::string Name;         // as the model calls it
    std::string Description;  // what it does, for the model
    std::string Parameters;   // JSON Schema of the arguments object, as JSON text
    bool Changes{false};      // running it changes something, so the chat asks the user first

    friend bool operator==(const AssistantAction&, const AssistantAction&) = default;
};

// An action call the model asks for.
struct AssistantCall {
    std::string Id;
    std::string Name;
    std::string Arguments;  // JSON text

    friend bool operator==(const AssistantCall&, const AssistantCall&) = default;
};

// What a screen tells the assistant about what the user is looking at. The short members make the
// CONTEXT block's header; Objects to Output are lists, one item a line, that it carries as sections.
struct AssistantContext {
    std::optional<std::string> Tool;
    std::optional<std::string> Platform;
    std::optional<std::string> Dialect;
    std::optional<std::string> SignedInAs;
    std::optional<std::string> Server;
    std::optional<std::string> Database;
    std::optional<std::string> Target;
    std::optional<std::string> Selection;
    std::optional<std::string> Objects;
    std::optional<std::string> Differences;
    std::optional<std::string> Statistics;
    std::optional<std::string> Rules;
    std::optional<std::string> Output;

    friend bool operator==(const AssistantContext&, const AssistantContext&) = default;
};

// One question to the assistant.
struct AssistantRequest {
    AssistantContext Context;
    std::vector<AssistantMessage> History;  // the conversation so far, oldest first
    std::string Task;                       // blank in a round that only carries action results
    std::optional<std::vector<AssistantAction>> Actions;
    std::optional<std::vector<AssistantImage>> Images;

    friend bool operator==(const AssistantRequest&, const AssistantRequest&) = default;
};

// One answer of a provider.
struct AssistantReply {
    std::string Text;
    std::string Model;  // the model that answered, as the provider names it
    std::int32_t InputTokens{0};
    std::int32_t OutputTokens{0};
    std::optional<std::string> StopReason;  // the provider's word for why the answer ended
    bool Refused{false};
    std::optional<std::vector<AssistantCall>> Calls;

    // The answer ran into the provider's length limit (the words are compared exactly).
    [[nodiscard]] bool WasCut() const noexcept { return StopReason == "max_tokens" || StopReason == "length"; }
    [[nodiscard]] bool NeedsActions() const noexcept { return Calls && !Calls->empty(); }

    friend bool operator==(const AssistantReply&, const AssistantReply&) = default;
};

// One entry of a provider's model list.
struct AssistantModel {
    std::string Id;    // the id to put in the settings
    std::string Name;  // the display name
    std::optional<std::chrono::system_clock::time_point> Released;  // in UTC; absent when not given

    friend bool operator==(const AssistantModel&, const AssistantModel&) = default;
};

}  // namespace wrenhold::assistant
