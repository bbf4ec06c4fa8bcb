#include "ProviderTesting.h"

#include "assistant/AssistantPrompt.h"
#include "assistant/AssistantSecrets.h"
#include "assistant/AssistantService.h"
#include "assistant/AssistantSettingsStore.h"
#include "assistant/AssistantSystemPrompt.h"
#include "core/http/HttpException.h"
#include "core/http/CloudTesting.h"
#include "core/http/HttpTesting.h"
#include "core/http/HttpTimeoutException.h"
#include "core/runtime/CancelSource.h"
#include "support/MemorySecretStore.h"
#include "support/TempFolder.h"

#include <boost/json/parse.hpp>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

namespace wrenhold::assistant::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

std::string TextDelta(std::string_view text) {
    return fmt::format("data: {{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{{\"type\":\"text_delta\",\"text\":\"{}\"}}}}\n\n",
                       text);
}

// The service with no override, so it picks the provider's own client, in front of the fake provider.
class AssistantServiceProviderTest : public ProviderTest {
protected:
    AssistantServiceProviderTest() : service_(nullptr, AssistantSettingsStore(folder_.Path() / "assistant.json"), AssistantSecrets(store_)) {
        store_->Set(AssistantSecrets::Key(AssistantProvider::Anthropic), PlantedKey);
    }

    void SaveSettings(std::string endpoint) {
        (void)service_.Settings().Save(AssistantSettings{AssistantProvider::Anthropic, std::move(endpoint), "claude-opus-4-1"});
    }

    static AssistantRequest Question() {
        AssistantRequest request;
        request.Context.Tool = "Wrenhold";
        request.History = {UserMessage("Is web up?"), AssistantText("Yes.")};
        request.Task = "And db?";
        return request;
    }

    wrenhold::testing::TempFolder folder_;
    std::shared_ptr<wrenhold::testing::MemorySecretStore> store_ = std::make_shared<wrenhold::testing::MemorySecretStore>();
    AssistantService service_;
};

TEST_F(AssistantServiceProviderTest, AWholeQuestionStreamsItsAnswerAndSendsThePromptAndTheContextTurn) {
    SaveSettings(provider_.BaseAddress() + "/");
    provider_.Script("POST", "/v1/messages",
                     SlowStream({"data: {\"type\":\"message_start\",\"message\":{\"model\":\"claude-r\"}}\n\n", TextDelta("db"),
                                 TextDelta(" is up."), ""},
                                200ms));
    TextPieces pieces;
    const AssistantReply reply = runtime_.RunSync(service_.AskAsync(Question(), pieces.Sink(), {}));

    EXPECT_EQ(reply.Text, "db is up.");
    EXPECT_EQ(pieces.Pieces(), (std::vector<std::string>{"db", " is up."}));
    const auto requests = provider_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const boost::json::object body = boost::json::parse(requests[0].Body).as_object();
    EXPECT_EQ(body.at("system").as_string(), AssistantSystemPrompt::Text);
    const boost::json::array& messages = body.at("messages").as_array();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].at("content").as_string(), "Is web up?");
    EXPECT_EQ(messages[2].at("role").as_string(), "user");
    EXPECT_EQ(messages[2].at("content").as_string(), AssistantPrompt::ContextBlock(Question().Context, "And db?"));
    EXPECT_FALSE(body.contains("tools"));
    EXPECT_THAT(SentHeaders(requests[0]), ::testing::Contains(std::string("x-api-key: ") + PlantedKey));
}

TEST_F(AssistantServiceProviderTest, AProviderOutOfReachIsNamedWithItsAddressAndTheKeyStaysOut) {
    const std::uint16_t closed = core::http::testing::ClosedPort();
    const std::string endpoint = fmt::format("https://127.0.0.1:{}", closed);
    SaveSettings(endpoint);
    const std::string message = AssistantFailure(runtime_, service_.AskAsync(Question(), nullptr, {}));
    EXPECT_EQ(message, fmt::format("Could not reach Anthropic at {}: Could not connect to 127.0.0.1:{}: connection refused.",
                                   endpoint, closed));
    EXPECT_THAT(message, Not(HasSubstr("planted")));
}

TEST_F(AssistantServiceProviderTest, AProviderThatHangsTooLongIsWordedButTheCallersCancellationIsNot) {
    SaveSettings(provider_.BaseAddress());
    providers::ProviderHttp::UseClient(provider_.TrustingClient(), 300ms);
    ScriptedAnswer hang = StreamAnswer({});
    hang.Hang = true;
    provider_.Script("POST", "/v1/messages", hang);
    EXPECT_EQ(AssistantFailure(runtime_, service_.AskAsync(Question(), nullptr, {})), "Anthropic took too long to answer.");

    providers::ProviderHttp::UseClient(provider_.TrustingClient(), 20s);
    provider_.Script("POST", "/v1/messages", hang);
    core::CancelSource caller;
    std::future<AssistantReply> future = core::http::testing::Spawn(runtime_, service_.AskAsync(Question(), nullptr, caller.Token()));
    ASSERT_TRUE(provider_.WaitForRequest(2, 5s));
    caller.Cancel();
    core::http::testing::ExpectCanceledBy(future, caller.Token());
}

TEST_F(AssistantServiceProviderTest, ModelsAreListedWithATypedKeyBeforeAnythingIsSaved) {
    provider_.Script("GET", "/v1/models", JsonAnswer(200, R"({"object":"list","data":[{"id":"gpt-x","created":1715367049}]})"));
    const std::vector<AssistantModel> models =
        runtime_.RunSync(service_.ModelsAsync(AssistantProvider::OpenAI, provider_.BaseAddress(), " sk-typed ", {}));
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].Id, "gpt-x");
    EXPECT_THAT(SentHeaders(provider_.Requests()[0]), ::testing::Contains("Authorization: Bearer sk-typed"));
}

}  // namespace
}  // namespace wrenhold::assistant::testing
