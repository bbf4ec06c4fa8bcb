#pragma once

#include "assistant/IAssistantProvider.h"

#include <boost/json/object.hpp>

#include <array>
#include <string_view>

namespace wrenhold::assistant::providers {

// The provider that speaks OpenAI's Chat Completions API: one streamed request per answer, its text
// handed on chunk by chunk as it arrives.
class OpenAIProvider final : public IAssistantProvider {
public:
    static constexpr std::string_view Name = "OpenAI";
    static constexpr int MaxCompletionTokens = 16000;
    // A model id holding one of these is not offered as a chat model.
    static constexpr std::array<std::string_view, 14> NonChatWords = {
        "audio", "realtime", "transcribe", "tts",  "embedding", "image", "moderation",
        "search", "instruct", "whisper",   "dall-e", "sora",     "codex", "computer-use"};

    [[nodiscard]] boost::asio::awaitable<AssistantReply> AskAsync(AssistantSettings settings, std::string key,
                                                                  std::string system, std::vector<AssistantMessage> messages,
                                                                  std::vector<AssistantAction> actions,
                                                                  AssistantTextSink onText, core::CancelToken token) override;

    [[nodiscard]] boost::asio::awaitable<std::vector<AssistantModel>> ListModelsAsync(AssistantSettings settings,
                                                                                      std::string key,
                                                                                      core::CancelToken token) override;

    // True for an id that starts with "gpt-", or with "o" and a digit, in any case, and holds none of
    // NonChatWords.
    [[nodiscard]] static bool IsChatModel(std::string_view id);

    // The body of a Chat Completions request, its members in the order the API documents them.
    [[nodiscard]] static boost::json::object Body(std::string_view model, std::string_view system,
                                                  const std::vector<AssistantMessage>& messages,
                                                  const std::vector<AssistantAction>& actions);
};

}  // namespace wrenhold::assistant::providers
