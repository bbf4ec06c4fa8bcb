#pragma once

#include "assistant/AssistantRecords.h"
#include "assistant/AssistantSecrets.h"
#include "assistant/AssistantSettingsStore.h"
#include "assistant/IAssistantProvider.h"
#include "core/runtime/CancelToken.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::assistant {

// The one door to the assistant for the screens. Each request reads the saved settings and key
// afresh (so a change saved in the settings applies to the next question), shapes the conversation,
// adds the CONTEXT block as the last user turn, sends it with the system prompt to the chosen
// provider's client, and words the failures the user can act on as AssistantException. The
// caller's cancellation ends a request with OperationCanceledException. Holds no state between
// requests, so requests may overlap.
class AssistantService {
public:
    static constexpr std::string_view TestTask = "Reply with the single word OK.";
    static constexpr std::string_view CarryOnTask = "Carry on with the results of the actions above.";
    // The most messages of the history that are sent.
    static constexpr std::size_t MaxHistory = 20;

    // With an override, every request goes to it instead of the provider client the settings choose.
    AssistantService(std::shared_ptr<IAssistantProvider> override, AssistantSettingsStore settings, AssistantSecrets secrets);

    [[nodiscard]] const AssistantSettingsStore& Settings() const noexcept { return settings_; }
    [[nodiscard]] const AssistantSecrets& Secrets() const noexcept { return secrets_; }

    // The provider's reply to the request; onText (may be empty) receives the answer text piece by
    // piece. The settings, the key and the images are checked before anything is sent.
    [[nodiscard]] boost::asio::awaitable<AssistantReply> AskAsync(AssistantRequest request, AssistantTextSink onText,
                                                                  core::CancelToken token) const;

    // The provider's models for the endpoint and key given (both may be blank: the public endpoint,
    // the saved key), so that models can be listed before anything is saved.
    [[nodiscard]] boost::asio::awaitable<std::vector<AssistantModel>> ModelsAsync(AssistantProvider provider,
                                                                                  std::string endpoint, std::string key,
                                                                                  core::CancelToken token) const;

    // Asks TestTask with the saved settings and key, in the CONTEXT of the tool "Wrenhold" alone.
    [[nodiscard]] boost::asio::awaitable<AssistantReply> TestAsync(core::CancelToken token) const;

    // The messages to send for the request: the last MaxHistory messages of its history, scrubbed,
    // without images, blank User and Assistant texts, calls left without a result or results left
    // without a call at the edges, nor a trailing User turn (its question reaches the model as the
    // task); then a new User turn with the CONTEXT block and the request's images.
    // AssistantException when AssistantImages refuses the request's images.
    [[nodiscard]] static std::vector<AssistantMessage> Messages(const AssistantRequest& request);

    // The saved settings, checked. AssistantException when there are none or Checked refuses them.
    [[nodiscard]] AssistantSettings Ready() const;

    // A new client of the provider: OpenAI's for OpenAI, Anthropic's for any other value.
    [[nodiscard]] static std::unique_ptr<IAssistantProvider> ProviderFor(AssistantProvider provider);

private:
    // The override, or a new client of the provider kept alive by `made`.
    [[nodiscard]] IAssistantProvider& Client(AssistantProvider provider, std::unique_ptr<IAssistantProvider>& made) const;

    std::shared_ptr<IAssistantProvider> override_;
    AssistantSettingsStore settings_;
    AssistantSecrets secrets_;
};

}  // namespace wrenhold::assistant
