#include "ProviderTesting.h"

#include "assistant/AssistantPrompt.h"
#include "assistant/AssistantSecrets.h"
#include "assistant/AssistantService.h"
#include "assistant/AssistantSettingsStore.h"
#include "assistant/AssistantSystemPrompt.h"
#include "core/http/HttpException.h"
#include "core/http/HttpTimeoutException.h"
#include "assistant/providers/AnthropicProvider.h"
#include "assistant/providers/OpenAIProvider.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "support/MemorySecretStore.h"
#include "support/TempFolder.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace wrenhold::assistant::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// A provider in the test process that records what it is asked and answers, or fails, as told.
class RecordingProvider final : public IAssistantProvider {
public:
    struct Asked {
        AssistantSettings Settings;
        std::string Key;
        std::string System;
        std::vector<AssistantMessage> Messages;
        std::vector<AssistantAction> Actions;
        bool HadSink{false};
    };

    boost::asio::awaitable<AssistantReply> AskAsync(AssistantSettings settings, std::string key, std::string system,
                                                    std::vector<AssistantMessage> messages,
                                                    std::vector<AssistantAction> actions, AssistantTextSink onText,
                                                    core::CancelToken) override {
        asked.push_back({std::move(settings), std::move(key), std::move(system), std::move(messages), std::move(actions),
                         static_cast<bool>(onText)});
        if (failure) std::rethrow_exception(failure);
        if (onText) co_await onText("O");
        if (onText) co_await onText("K");
        co_return AssistantReply{"OK", "model-1", 3, 1, "end_turn", false, std::nullopt};
    }

    boost::asio::awaitable<std::vector<AssistantModel>> ListModelsAsync(AssistantSettings settings, std::string key,
                                                                        core::CancelToken) override {
        listed.push_back({std::move(settings), std::move(key), {}, {}, {}, false});
        if (failure) std::rethrow_exception(failure);
        co_return std::vector<AssistantModel>{{"model-1", "Model one", std::nullopt}};
    }

    std::vector<Asked> asked;
    std::vector<Asked> listed;
    std::exception_ptr failure;
};

class AssistantServiceTest : public ::testing::Test {
protected:
    AssistantServiceTest() : service_(provider_, AssistantSettingsStore(folder_.Path() / "assistant.json"), AssistantSecrets(store_)) {}

    void SaveSettings(AssistantProvider which, std::optional<std::string> endpoint = std::nullopt) {
        (void)service_.Settings().Save(AssistantSettings{which, std::move(endpoint), "model-1"});
    }
    void SaveKey(AssistantProvider which, std::string_view key) { store_->Set(AssistantSecrets::Key(which), key); }

    static AssistantRequest Question(std::string task) {
        AssistantRequest request;
        request.Context.Tool = "Wrenhold";
        request.Task = std::move(task);
        return request;
    }

    std::string Failure(boost::asio::awaitable<AssistantReply> work) { return AssistantFailure(runtime_, std::move(work)); }

    wrenhold::testing::TempFolder folder_;
    std::shared_ptr<wrenhold::testing::MemorySecretStore> store_ = std::make_shared<wrenhold::testing::MemorySecretStore>();
    std::shared_ptr<RecordingProvider> provider_ = std::make_shared<RecordingProvider>();
    AssistantService service_;
    core::Runtime runtime_;
};

TEST_F(AssistantServiceTest, AQuestionGoesToTheOverrideWithTheSystemPromptTheKeyAndTheContextTurn) {
    SaveSettings(AssistantProvider::OpenAI);
    SaveKey(AssistantProvider::OpenAI, "  sk-saved  ");
    AssistantRequest request = Question("Why?");
    request.History = {UserMessage("q1"), AssistantText("a1")};
    request.Actions = std::vector<AssistantAction>{{"run", "Runs it.", "{}", true}};
    TextPieces pieces;

    const AssistantReply reply = runtime_.RunSync(service_.AskAsync(request, pieces.Sink(), {}));

    EXPECT_EQ(reply.Text, "OK");
    EXPECT_EQ(pieces.Pieces(), (std::vector<std::string>{"O", "K"}));
    ASSERT_EQ(provider_->asked.size(), 1u);
    const RecordingProvider::Asked& asked = provider_->asked[0];
    EXPECT_EQ(asked.Settings, (AssistantSettings{AssistantProvider::OpenAI, std::nullopt, "model-1"}));
    EXPECT_EQ(asked.Key, "sk-saved");
    EXPECT_EQ(asked.System, AssistantSystemPrompt::Text);
    EXPECT_EQ(asked.Messages, AssistantService::Messages(request));
    EXPECT_EQ(asked.Actions, *request.Actions);
}

TEST_F(AssistantServiceTest, TheTestQuestionSendsTheFourLineContextAndNoActions) {
    SaveSettings(AssistantProvider::Anthropic);
    SaveKey(AssistantProvider::Anthropic, "sk-a");
    (void)runtime_.RunSync(service_.TestAsync({}));
    ASSERT_EQ(provider_->asked.size(), 1u);
    const RecordingProvider::Asked& asked = provider_->asked[0];
    ASSERT_EQ(asked.Messages.size(), 1u);
    EXPECT_EQ(asked.Messages[0].Text, "CONTEXT\nTool: Wrenhold\nTask: Reply with the single word OK.\nEND CONTEXT");
    EXPECT_TRUE(asked.Actions.empty());
    EXPECT_FALSE(asked.HadSink);
}

TEST_F(AssistantServiceTest, ARequestThatCannotGoOutFailsWithItsSentenceAndSendsNothing) {
    const std::string notSetUp =
        "The assistant is not set up. Pick a provider and a model, and save its key, with: wrenhold assistant setup";
    EXPECT_EQ(Failure(service_.AskAsync(Question("q"), nullptr, {})), notSetUp);

    std::ofstream(folder_.Path() / "assistant.json") << R"({"provider": "mistery", "model": "m"})";
    EXPECT_EQ(Failure(service_.AskAsync(Question("q"), nullptr, {})), notSetUp);

    std::ofstream(folder_.Path() / "assistant.json") << R"({"provider": "openai", "endpoint": "http://127.0.0.1:1", "model": "m"})";
    EXPECT_THAT(Failure(service_.AskAsync(Question("q"), nullptr, {})), HasSubstr("https"));

    SaveSettings(AssistantProvider::Anthropic);
    EXPECT_EQ(Failure(service_.AskAsync(Question("q"), nullptr, {})),
              "The Anthropic key is not saved. Save it with: wrenhold assistant setup");
    SaveKey(AssistantProvider::Anthropic, " \t ");
    EXPECT_EQ(Failure(service_.AskAsync(Question("q"), nullptr, {})),
              "The Anthropic key is not saved. Save it with: wrenhold assistant setup");
    SaveKey(AssistantProvider::OpenAI, "sk-other-provider");
    EXPECT_EQ(Failure(service_.AskAsync(Question("q"), nullptr, {})),
              "The Anthropic key is not saved. Save it with: wrenhold assistant setup");

    SaveKey(AssistantProvider::Anthropic, "sk-a");
    AssistantRequest tooMany = Question("q");
    tooMany.Images = std::vector<AssistantImage>(5, AssistantImage{"image/png", "iVBORw0KGgo="});
    EXPECT_FALSE(Failure(service_.AskAsync(tooMany, nullptr, {})).empty());

    EXPECT_TRUE(provider_->asked.empty());
}

TEST_F(AssistantServiceTest, SendingFailuresAreWordedAndTheProvidersOwnPassUnchanged) {
    SaveSettings(AssistantProvider::Anthropic, "https://llm.example.test/");
    SaveKey(AssistantProvider::Anthropic, "sk-a");
    const struct {
        const char* Name;
        std::exception_ptr Failure;
        std::string Message;
    } cases[] = {
        {"unreachable",
         std::make_exception_ptr(core::http::HttpException(
             "Could not connect to llm.example.test:443/heartbeat/abc123: connection refused.", 7)),
         "Could not reach Anthropic at https://llm.example.test: Could not connect to "
         "llm.example.test:443/heartbeat/<token>: connection refused."},
        {"too slow", std::make_exception_ptr(core::http::HttpTimeoutException("llm.example.test", 600s)),
         "Anthropic took too long to answer."},
        {"refused", std::make_exception_ptr(AssistantException("Anthropic refused the key: bad. Check it, and save it again.")),
         "Anthropic refused the key: bad. Check it, and save it again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        provider_->failure = c.Failure;
        EXPECT_EQ(Failure(service_.AskAsync(Question("q"), nullptr, {})), c.Message);
        provider_->failure = c.Failure;
        EXPECT_EQ(AssistantFailure(runtime_, service_.ModelsAsync(AssistantProvider::Anthropic, "https://llm.example.test/", "k", {})),
                  c.Message);
    }

    provider_->failure = std::make_exception_ptr(core::OperationCanceledException());
    EXPECT_THROW(runtime_.RunSync(service_.AskAsync(Question("q"), nullptr, {})), core::OperationCanceledException);
}

TEST_F(AssistantServiceTest, ModelsAreListedWithTheGivenValuesOrTheSavedKey) {
    SaveKey(AssistantProvider::OpenAI, "sk-saved");
    const struct {
        const char* Name;
        std::string Endpoint;
        std::string Key;
        std::optional<std::string> SentEndpoint;
        std::string SentKey;
    } cases[] = {
        {"typed key trimmed", "", "  sk-typed \t", std::nullopt, "sk-typed"},
        {"blank key uses the saved one", " https://llm.example.test/ ", "   ", "https://llm.example.test", "sk-saved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        provider_->listed.clear();
        const std::vector<AssistantModel> models =
            runtime_.RunSync(service_.ModelsAsync(AssistantProvider::OpenAI, c.Endpoint, c.Key, {}));
        EXPECT_EQ(models.size(), 1u);
        ASSERT_EQ(provider_->listed.size(), 1u);
        EXPECT_EQ(provider_->listed[0].Settings, (AssistantSettings{AssistantProvider::OpenAI, c.SentEndpoint, "list"}));
        EXPECT_EQ(provider_->listed[0].Key, c.SentKey);
    }

    provider_->listed.clear();
    EXPECT_EQ(AssistantFailure(runtime_, service_.ModelsAsync(AssistantProvider::Anthropic, "", " ", {})),
              "The Anthropic key is not saved. Give it, or save it with: wrenhold assistant setup");
    EXPECT_THAT(AssistantFailure(runtime_, service_.ModelsAsync(AssistantProvider::OpenAI, "http://127.0.0.1:1", "k", {})),
                HasSubstr("https"));
    EXPECT_TRUE(provider_->listed.empty());
}

TEST(AssistantServiceProviderForTest, OpenAIGetsItsClientAndEveryOtherValueAnthropics) {
    EXPECT_NE(dynamic_cast<providers::OpenAIProvider*>(AssistantService::ProviderFor(AssistantProvider::OpenAI).get()), nullptr);
    EXPECT_NE(dynamic_cast<providers::AnthropicProvider*>(AssistantService::ProviderFor(AssistantProvider::Anthropic).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<providers::AnthropicProvider*>(AssistantService::ProviderFor(static_cast<AssistantProvider>(7)).get()),
              nullptr);
}

}  // namespace
}  // namespace wrenhold::assistant::testing
