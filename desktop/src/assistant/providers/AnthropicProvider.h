#pragma once

#include "assistant/IAssistantProvider.h"

#include <boost/json/object.hpp>

#include <array>
#include <string_view>

namespace wrenhold::assistant::providers {

// The provider that speaks Anthropic's Messages API: one streamed request per answer, its text
// handed on event by event as it arrives.
class AnthropicProvider final : public IAssistantProvider {
public:
    static constexpr std::string_view Name = "Anthropic";
    static constexpr std::string_view ApiVersion = "2026-10-21";
    // Sent, with the two body members below, only for a current model.
    static constexpr std::string_view BetaHeader = "server-side-fallback-2026-07-01";
    static constexpr int MaxTokens = 16000;
    // A model whose id starts with one of these (in any case) is current.
    static constexpr std::array<std::string_view, 5> CurrentPrefixes = {
        "claude-opus-5", "claude-sonnet-5", "claude-haiku-5", "claude-fable-5", "claude-mythos-5"};

    [[nodiscard]] boost::asio::awaitable<AssistantReply> AskAsync(AssistantSettings settings, std::string key,
                                                                  std::string system, std::vector<AssistantMessage> messages,
                                                                  std::vector<AssistantAction> actions,
                                                                  AssistantTextSink onText, core::CancelToken token) override;

    [[nodiscard]] boost::asio::awaitable<std::vector<AssistantModel>> ListModelsAsync(AssistantSettings settings,
                                                                                      std::string key,
                                                                                      core::CancelToken token) override;

    // True when the id, trimmed, starts with one of CurrentPrefixes, ignoring case.
    [[nodiscard]] static bool IsCurrent(std::string_view model);

    // The body of a Messages request, its members in the order the API documents them.
    [[nodiscard]] static boost::json::object Body(std::string_view model, std::string_view system,
                                                  const std::vector<AssistantMessage>& messages,
                                                  const std::vector<AssistantAction>& actions);
};

}  // namespace wrenhold::assistant::providers
