#include "core/azure/AzureRestClient.h"
#include "core/azure/AzureRestException.h"
#include "core/http/DiagnosticHttp.h"
#include "core/http/HttpException.h"
#include "core/identity/AuthenticationFailed.h"
#include "core/identity/DiagnosticCredential.h"
#include "core/profile/ProfilePhotoService.h"
#include "core/updates/UpdateClient.h"

#include "core/http/CloudTesting.h"
#include "core/http/HttpTesting.h"
#include "core/http/TestHttpServer.h"
#include "core/identity/FakeTokenCredential.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace wrenhold::core::http {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using identity::testing::FakeTokenCredential;
using testing::ServerExchange;
using testing::TestHttpServer;

// Every planted secret carries this mark, so that one search finds any of them.
constexpr const char* Mark = "PLANTED";

// Answers with secrets in its headers and body; "/denied" with an Azure error that quotes one.
awaitable<void> Leaky(ServerExchange& exchange) {
    const std::string& target = exchange.Request().Target;
    // Built before the awaits: GCC 12 cannot compile braced lists inside a co_await expression.
    const std::vector<HttpHeader> cookie = {{"Set-Cookie", "session=PLANTED-COOKIE"}};
    const std::vector<HttpHeader> tokenHeader = {{"X-Ms-Token", "PLANTED-RESPONSE-HEADER"}};
    if (target.starts_with("/denied")) {
        co_await exchange.WriteAsync(testing::Answer(
            403, "Forbidden", R"({"error":{"code":"AuthorizationFailed","message":"Key PLANTED-ERROR-KEY is not allowed."}})",
            cookie));
        co_return;
    }
    if (target.starts_with("/version.json")) {
        co_await exchange.WriteAsync(testing::Answer(200, "OK", R"({"version":"26.5","notes":"PLANTED-NOTES"})"));
        co_return;
    }
    co_await exchange.WriteAsync(
        testing::Answer(200, "OK", R"({"password":"PLANTED-RESPONSE-PASSWORD","photo":"PLANTED"})", tokenHeader));
}

using CloudLogSecretsTest = diagnostics::testing::LogTest;

TEST_F(CloudLogSecretsTest, NoPlantedSecretReachesALogFile) {
    Runtime runtime;
    TestHttpServer server(Leaky);
    const auto log = diagnostics::DiagnosticLog::TurnOn(folder_.Path());
    ASSERT_TRUE(log);
    const TimedHttpClient client(std::make_shared<HttpClient>(), 5s);

    // Tokens in no form the scrubber knows: only never writing them keeps them out.
    auto inner = std::make_shared<FakeTokenCredential>("opaque-PLANTED-TOKEN");
    auto credential = std::make_shared<identity::DiagnosticCredential>(inner, "az login");

    // A request whose address, headers and body all hold secrets.
    HttpRequest request;
    request.Method = "POST";
    request.Url = server.Url("/things?api-version=1&sig=PLANTED-SIG&code=PLANTED-CODE&other=PLANTED-QUERY#PLANTED-FRAGMENT");
    request.Headers.Add("Authorization", "Bearer PLANTED-BEARER");
    request.Headers.Add("X-Api-Key", "PLANTED-HEADER");
    request.Body = R"({"clientSecret":"PLANTED-BODY","note":"PLANTED"})";
    (void)runtime.RunSync(DiagnosticHttp::SendAsync(client, request, testing::AnyAnswer, {}));

    // The Azure client, answered and refused.
    const azure::AzureRestClient arm(credential, client);
    (void)runtime.RunSync(arm.SendAsync("PUT", server.Url("/things?api-version=1&token=PLANTED-ARM-QUERY"),
                                        "https://management.azure.com/.default", R"({"secret":"PLANTED-ARM-BODY"})",
                                        "contoso.onmicrosoft.com", {}));
    EXPECT_THROW((void)runtime.RunSync(arm.SendAsync("GET", server.Url("/denied?sig=PLANTED-DENIED-QUERY"),
                                                     "https://management.azure.com/.default", std::nullopt, std::nullopt, {})),
                 azure::AzureRestException);

    // A failure to connect, to an address with a password and a key in it.
    const std::uint16_t closed = testing::ClosedPort();
    HttpRequest unreachable;
    unreachable.Url = fmt::format("http://ann:PLANTED-PASSWORD@127.0.0.1:{}/x?key=PLANTED-KEY", closed);
    EXPECT_THROW((void)runtime.RunSync(DiagnosticHttp::SendAsync(client, unreachable, testing::AnyAnswer, {})), HttpException);

    // A token request that fails with secrets in its words.
    auto failing = std::make_shared<FakeTokenCredential>();
    failing->FailWith(identity::AuthenticationFailedException(
        "The authority refused client_secret=PLANTED-CLIENT-SECRET sent as Authorization: Bearer PLANTED-AUTH"));
    identity::DiagnosticCredential failingCredential(failing, "the browser sign-in");
    EXPECT_THROW((void)runtime.RunSync(failingCredential.GetTokenAsync({{"https://graph.microsoft.com/.default"}, {}}, {})),
                 identity::AuthenticationFailedException);

    // The profile photo and the update check.
    profile::ProfilePhotoService photos(client, server.Url(""));
    EXPECT_TRUE(runtime.RunSync(photos.GetMyPhotoAsync(*credential, std::string("tenant-1"), {})));
    const updates::UpdateClient updates(client, server.Url("/version.json?key=PLANTED-FEED-KEY"), "26.4.4");
    EXPECT_TRUE(runtime.RunSync(updates.CheckAsync({})).Ok);

    // Each of them wrote its lines, and no line holds a secret.
    const std::vector<std::string> entries = testing::Entries(*log);
    EXPECT_THAT(entries, Contains(StartsWith("[Azure] POST 127.0.0.1/things 200 in ")));
    EXPECT_THAT(entries, Contains(StartsWith("[Azure] PUT 127.0.0.1/things 200 in ")));
    EXPECT_THAT(entries, Contains(StartsWith("[Azure] GET 127.0.0.1/denied 403 in ")));
    EXPECT_THAT(entries, Contains(StartsWith("[Azure] GET 127.0.0.1/x after ")));
    EXPECT_THAT(entries, Contains(StartsWith("[Token] Got a token for https://management.azure.com/.default")));
    EXPECT_THAT(entries, Contains(StartsWith("[Token] A token for https://graph.microsoft.com/.default")));
    EXPECT_THAT(entries, Contains(StartsWith("[Update] GET version.json 200")));
    EXPECT_THAT(testing::AllFileText(folder_.Path()), Not(HasSubstr(Mark)));
}

}  // namespace
}  // namespace wrenhold::core::http
