#include "assistant/AssistantService.h"

#include "assistant/AssistantException.h"
#include "assistant/AssistantScrubber.h"
#include "assistant/AssistantSystemPrompt.h"
#include "assistant/providers/AnthropicProvider.h"
#include "assistant/providers/OpenAIProvider.h"
#include "core/http/HttpAnswerTooLargeException.h"
#include "core/http/HttpException.h"
#include "core/http/HttpTimeoutException.h"
#include "core/text/Text.h"

#include <fmt/format.h>

#include <exception>

namespace wrenhold::assistant {
namespace {

// Rethrows a failure of a provider's request, worded for the user when it is one they can act on:
// the provider out of reach, or the request's own time limit run out. Everything else (the
// provider's own AssistantException, the caller's cancellation, an answer too long) passes as it is.
[[noreturn]] void Reworded(const std::exception_ptr& failure, const AssistantSettings& settings) {
    try {
        std::rethrow_exception(failure);
    } catch (const core::http::HttpTimeoutException&) {
        throw AssistantException(settings.ProviderName() + " took too long to answer.", failure);
    } catch (const core::http::HttpAnswerTooLargeException&) {
        throw;
    } catch (const core::http::HttpException& e) {
        throw AssistantException(fmt::format("Could not reach {} at {}: {}", settings.ProviderName(),
                                             settings.EndpointOrDefault(), AssistantScrubber::Scrub(e.what())),
                                 failure);
    }
}

}  // namespace

AssistantService::AssistantService(std::shared_ptr<IAssistantProvider> override, AssistantSettingsStore settings,
                                   AssistantSecrets secrets)
    : override_(std::move(override)), settings_(std::move(settings)), secrets_(std::move(secrets)) {}

AssistantSettings AssistantService::Ready() const {
    const std::optional<AssistantSettings> saved = settings_.Load();
    if (!saved) {
        throw AssistantException(
            "The assistant is not set up. Pick a provider and a model, and save its key, with: wrenhold assistant setup");
    }
    return saved->Checked();
}

std::unique_ptr<IAssistantProvider> AssistantService::ProviderFor(AssistantProvider provider) {
    if (provider == AssistantProvider::OpenAI) return std::make_unique<providers::OpenAIProvider>();
    return std::make_unique<providers::AnthropicProvider>();
}

IAssistantProvider& AssistantService::Client(AssistantProvider provider, std::unique_ptr<IAssistantProvider>& made) const {
    if (override_) return *override_;
    made = ProviderFor(provider);
    return *made;
}

boost::asio::awaitable<AssistantReply> AssistantService::AskAsync(AssistantRequest request, AssistantTextSink onText,
                                                                  core::CancelToken token) const {
    // Everything before the first wait reads the settings file and the secret store, so a
    // request that cannot go out fails before anything is sent.
    const AssistantSettings settings = Ready();
    std::optional<std::string> key = secrets_.Saved(settings.Provider, token);
    if (!key) {
        throw AssistantException(
            fmt::format("The {} key is not saved. Save it with: wrenhold assistant setup", settings.ProviderName()));
    }
    std::vector<AssistantMessage> messages = Messages(request);
    std::vector<AssistantAction> actions = request.Actions.value_or(std::vector<AssistantAction>{});

    std::unique_ptr<IAssistantProvider> made;
    IAssistantProvider& provider = Client(settings.Provider, made);
    std::exception_ptr failure;
    try {
        co_return co_await provider.AskAsync(settings, std::move(*key), std::string(AssistantSystemPrompt::Text),
                                             std::move(messages), std::move(actions), std::move(onText), token);
    } catch (const core::http::HttpException&) {
        failure = std::current_exception();
    }
    Reworded(failure, settings);
}

boost::asio::awaitable<std::vector<AssistantModel>> AssistantService::ModelsAsync(AssistantProvider provider,
                                                                                  std::string endpoint, std::string key,
                                                                                  core::CancelToken token) const {
    // Checked first, so that a bad endpoint fails before any request.
    const AssistantSettings settings = AssistantSettings{provider, std::move(endpoint), "list"}.Checked();
    std::string useKey;
    if (text::IsBlank(key)) {
        std::optional<std::string> saved = secrets_.Saved(provider, token);
        if (!saved) {
            throw AssistantException(fmt::format(
                "The {} key is not saved. Give it, or save it with: wrenhold assistant setup", settings.ProviderName()));
        }
        useKey = std::move(*saved);
    } else {
        useKey = std::string(text::Trim(key));
    }

    std::unique_ptr<IAssistantProvider> made;
    IAssistantProvider& client = Client(provider, made);
    std::exception_ptr failure;
    try {
        co_return co_await client.ListModelsAsync(settings, std::move(useKey), token);
    } catch (const core::http::HttpException&) {
        failure = std::current_exception();
    }
    Reworded(failure, settings);
}

boost::asio::awaitable<AssistantReply> AssistantService::TestAsync(core::CancelToken token) const {
    AssistantRequest request;
    request.Context.Tool = "Wrenhold";
    request.Task = std::string(TestTask);
    co_return co_await AskAsync(std::move(request), nullptr, std::move(token));
}

}  // namespace wrenhold::assistant
