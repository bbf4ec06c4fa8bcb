#include "ProviderTesting.h"

#include "assistant/providers/AnthropicProvider.h"
#include "assistant/providers/OpenAIProvider.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/http/HttpException.h"
#include "core/http/HttpTimeoutException.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "support/TempFolder.h"

#include "core/http/CloudTesting.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace wrenhold::assistant::testing {
namespace {

using namespace std::chrono_literals;
using providers::AnthropicProvider;
using providers::OpenAIProvider;
using ::testing::HasSubstr;
using ::testing::Not;

// One way of calling a provider: its answer or its model list.
struct Call {
    const char* Name;
    AssistantProvider Which;
    const char* Method;
    const char* Path;
    std::function<boost::asio::awaitable<void>(AssistantSettings, std::string, core::CancelToken)> Run;
};

// Test names and failures show the case by its name.
void PrintTo(const Call& c, std::ostream* out) { *out << c.Name; }

boost::asio::awaitable<void> Ask(std::shared_ptr<IAssistantProvider> provider, AssistantSettings settings, std::string key,
                                 core::CancelToken token) {
    // Built before the call: GCC 12 cannot take a braced list inside a co_await expression.
    std::vector<AssistantMessage> messages = {UserMessage("hello")};
    (void)co_await provider->AskAsync(std::move(settings), std::move(key), "system", std::move(messages), {}, nullptr, token);
}

boost::asio::awaitable<void> List(std::shared_ptr<IAssistantProvider> provider, AssistantSettings settings, std::string key,
                                  core::CancelToken token) {
    (void)co_await provider->ListModelsAsync(std::move(settings), std::move(key), token);
}

const Call Calls[] = {
    {"AnthropicAsk", AssistantProvider::Anthropic, "POST", "/v1/messages",
     [](AssistantSettings s, std::string k, core::CancelToken t) { return Ask(std::make_shared<AnthropicProvider>(), s, k, t); }},
    {"AnthropicModels", AssistantProvider::Anthropic, "GET", "/v1/models",
     [](AssistantSettings s, std::string k, core::CancelToken t) { return List(std::make_shared<AnthropicProvider>(), s, k, t); }},
    {"OpenAIAsk", AssistantProvider::OpenAI, "POST", "/v1/chat/completions",
     [](AssistantSettings s, std::string k, core::CancelToken t) { return Ask(std::make_shared<OpenAIProvider>(), s, k, t); }},
    {"OpenAIModels", AssistantProvider::OpenAI, "GET", "/v1/models",
     [](AssistantSettings s, std::string k, core::CancelToken t) { return List(std::make_shared<OpenAIProvider>(), s, k, t); }},
};

class ProviderFailuresTest : public ProviderTest, public ::testing::WithParamInterface<Call> {
protected:
    std::string Name() const { return AssistantSettings::NameOf(GetParam().Which); }
    AssistantSettings Settings() const { return ProviderTest::Settings(GetParam().Which, "model-1"); }
    boost::asio::awaitable<void> Run(std::string key = PlantedKey, core::CancelToken token = {}) const {
        return GetParam().Run(Settings(), std::move(key), std::move(token));
    }
};

TEST_P(ProviderFailuresTest, EveryRefusedStatusIsWordedWithTheKeyMasked) {
    const std::string planted = fmt::format(R"({{"error":{{"message":"The key {} is not valid."}}}})", PlantedKey);
    const std::string name = Name();
    const struct {
        int Status;
        std::string Body;
        std::string Message;
    } cases[] = {
        {401, planted, name + " refused the key: The key *** is not valid. Check it, and save it again."},
        {403, planted,
         name + " would not allow this with the key: The key *** is not valid. Check the key's permissions, and save it "
                "again if you change them."},
        {429, planted, name + " is rate limiting this key. Wait a moment and ask again."},
        {502, "", name + " said 502: "},
        {500, fmt::format("<html>upstream saw {}</html>", PlantedKey), name + " said 500: <html>upstream saw ***</html>"},
        {307, "", name + " said 307: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        provider_.Script(GetParam().Method, GetParam().Path, JsonAnswer(c.Status, c.Body));
        const std::string message = AssistantFailure(runtime_, Run());
        EXPECT_EQ(message, c.Message);
        EXPECT_THAT(message, Not(HasSubstr("planted")));
    }
    // A redirect is never followed: the key went to the configured endpoint only.
    EXPECT_EQ(provider_.Requests().size(), std::size(cases));
}

TEST_P(ProviderFailuresTest, TheKeyGoesOutTrimmedInItsOneHeaderAndABlankKeySendsNothing) {
    provider_.Script(GetParam().Method, GetParam().Path, JsonAnswer(401, "{}"));
    (void)AssistantFailure(runtime_, Run(fmt::format("  {}\n", PlantedKey)));
    ASSERT_EQ(provider_.Requests().size(), 1u);
    const core::http::HttpHeaders headers = provider_.Requests()[0].Headers;
    if (GetParam().Which == AssistantProvider::Anthropic) {
        EXPECT_EQ(headers.Get("x-api-key"), PlantedKey);
        EXPECT_EQ(headers.Get("Authorization"), std::nullopt);
    } else {
        EXPECT_EQ(headers.Get("Authorization"), std::string("Bearer ") + PlantedKey);
        EXPECT_EQ(headers.Get("x-api-key"), std::nullopt);
    }

    for (const char* blank : {"", "  \t "}) {
        EXPECT_EQ(AssistantFailure(runtime_, Run(blank)),
                  fmt::format("The {} key is not saved. Save it with: wrenhold assistant setup", Name()));
    }
    EXPECT_EQ(provider_.Requests().size(), 1u);
}

TEST_P(ProviderFailuresTest, AnUnsafeEndpointIsRefusedBeforeTheKeyGoesAnywhere) {
    for (const std::string& endpoint : {fmt::format("http://127.0.0.1:{}", 1), provider_.BaseAddress() + "/?x=1",
                                       provider_.BaseAddress() + "#f",
                                       "https://user:secret@" + provider_.BaseAddress().substr(8)}) {
        SCOPED_TRACE(endpoint);
        AssistantSettings settings = Settings();
        settings.Endpoint = endpoint;
        (void)AssistantFailure(runtime_, GetParam().Run(settings, PlantedKey, {}));
    }
    EXPECT_TRUE(provider_.Requests().empty());
}

TEST_P(ProviderFailuresTest, AnUnreachableProviderFailsWithTheClientsSentenceAndNoKey) {
    AssistantSettings settings = Settings();
    const std::uint16_t closed = core::http::testing::ClosedPort();
    settings.Endpoint = fmt::format("https://127.0.0.1:{}", closed);
    try {
        runtime_.RunSync(GetParam().Run(settings, PlantedKey, {}));
        ADD_FAILURE() << "no exception";
    } catch (const core::http::HttpException& e) {
        EXPECT_EQ(std::string(e.what()), fmt::format("Could not connect to 127.0.0.1:{}: connection refused.", closed));
    }
}

TEST_P(ProviderFailuresTest, AProviderThatHangsRunsOutOfTimeAndTheCallersCancellationIsNoTimeout) {
    providers::ProviderHttp::UseClient(provider_.TrustingClient(), 300ms);
    ScriptedAnswer hang = StreamAnswer({});
    hang.Hang = true;
    provider_.Script(GetParam().Method, GetParam().Path, hang);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(runtime_.RunSync(Run()), core::http::HttpTimeoutException);
    EXPECT_GE(core::http::testing::Since(start), 300ms);

    providers::ProviderHttp::UseClient(provider_.TrustingClient(), 20s);
    provider_.Script(GetParam().Method, GetParam().Path, hang);
    core::CancelSource caller;
    std::future<void> future = core::http::testing::Spawn(runtime_, Run(PlantedKey, caller.Token()));
    ASSERT_TRUE(provider_.WaitForRequest(2, 5s));
    const auto cancelled = std::chrono::steady_clock::now();
    caller.Cancel();
    core::http::testing::ExpectCanceledBy(future, caller.Token());
    EXPECT_LT(core::http::testing::Since(cancelled), 2s);
}

TEST_P(ProviderFailuresTest, TheKeyNeverReachesTheDiagnosticsLog) {
    wrenhold::testing::TempFolder folder;
    ASSERT_TRUE(core::diagnostics::DiagnosticLog::TurnOn(folder.Path()));
    provider_.Script(GetParam().Method, GetParam().Path,
                     JsonAnswer(401, fmt::format(R"({{"error":{{"message":"bad {}"}}}})", PlantedKey)));
    (void)AssistantFailure(runtime_, Run());
    AssistantSettings closed = Settings();
    closed.Endpoint = fmt::format("https://127.0.0.1:{}", core::http::testing::ClosedPort());
    EXPECT_THROW(runtime_.RunSync(GetParam().Run(closed, PlantedKey, {})), core::http::HttpException);
    core::diagnostics::DiagnosticLog::TurnOff();
    const std::string logged = core::http::testing::AllFileText(folder.Path());
    EXPECT_THAT(logged, HasSubstr(GetParam().Path));
    EXPECT_THAT(logged, Not(HasSubstr("planted")));
}

INSTANTIATE_TEST_SUITE_P(Calls, ProviderFailuresTest, ::testing::ValuesIn(Calls),
                         [](const ::testing::TestParamInfo<Call>& param) { return std::string(param.param.Name); });

class UntrustedProviderTest : public ProviderTest {
protected:
    UntrustedProviderTest() : ProviderTest(FakeProvider::Certificate::Untrusted) {}
};

TEST_F(UntrustedProviderTest, AProviderWhoseCertificateIsNotTrustedIsNeverSentTheRequest) {
    for (const Call& call : Calls) {
        SCOPED_TRACE(call.Name);
        provider_.Script(call.Method, call.Path, JsonAnswer(200, "{}"));
        try {
            runtime_.RunSync(call.Run(Settings(call.Which, "model-1"), PlantedKey, {}));
            ADD_FAILURE() << "no exception";
        } catch (const core::http::HttpException& e) {
            EXPECT_THAT(std::string(e.what()), Not(HasSubstr("planted")));
        }
    }
    EXPECT_TRUE(provider_.Requests().empty());
}

}  // namespace
}  // namespace wrenhold::assistant::testing
