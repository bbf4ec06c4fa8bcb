#include "core/azure/AzureRestClient.h"

#include "core/azure/AzureRestException.h"
#include "core/http/HttpAnswerTooLargeException.h"
#include "core/http/HttpException.h"
#include "core/identity/AuthenticationFailed.h"
#include "core/json/JsonReadError.h"
#include "core/json/JsonText.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"

#include "core/http/CannedServer.h"
#include "core/http/CloudTesting.h"
#include "core/http/HttpTesting.h"
#include "core/http/TestHttpServer.h"
#include "core/identity/FakeTokenCredential.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace wrenhold::core::azure {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using http::testing::ServerExchange;
using http::testing::TestHttpServer;
using identity::testing::FakeTokenCredential;

const std::string ArmScope = "https://management.azure.com/.default";
const std::string ResourcePath = "/subscriptions/s1/resourceGroups/g1/providers/Microsoft.Web/sites/app1";

TEST(AzureRestClientReadErrorTest, TakesAzuresCodeAndMessageElseTheReasonPhrase) {
    const struct {
        const char* Body;
        const char* Reason;
        const char* Detail;
    } cases[] = {
        {R"({"error":{"code":"ResourceNotFound","message":"The Resource 'app1' was not found."}})", "Not Found",
         "ResourceNotFound: The Resource 'app1' was not found."},
        {R"({"error":{"code":"AuthorizationFailed","message":"No access.","details":[]},"extra":1})", "Forbidden",
         "AuthorizationFailed: No access."},
        {"<html><body>502 Bad Gateway</body></html>", "Bad Gateway", "Bad Gateway"},
        {"<html><body>502 Bad Gateway</body></html>", "", "Unknown error"},
        {R"({"error":"denied"})", "Forbidden", "Forbidden"},
        {R"({"error":{"code":"OnlyCode"}})", "Conflict", "Conflict"},
        {R"({"error":{"code":7,"message":"seven"}})", "Bad Request", "Bad Request"},
        {R"({"error":null})", "", "Unknown error"},
        {R"([{"error":{"code":"c","message":"m"}}])", "Teapot", "Teapot"},
        {"", "Service Unavailable", "Service Unavailable"},
        {"{\"error\":{\"code\":\"c\",\"message\":\"m\"}} trailing", "Gone", "Gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Body);
        EXPECT_EQ(AzureRestClient::ReadError(c.Body, c.Reason), c.Detail);
    }
}

class AzureRestClientTest : public diagnostics::testing::LogOnTest {
protected:
    std::optional<boost::json::value> Send(const AzureRestClient& client, std::string method,
                                           std::optional<std::string> body = std::nullopt,
                                           std::optional<std::string> tenant = std::nullopt) {
        return runtime_.RunSync(client.SendAsync(std::move(method), arm_.Url(ResourcePath + "?api-version=2022-03-01"),
                                                 ArmScope, std::move(body), std::move(tenant), {}));
    }

    AzureRestClient Client() const { return AzureRestClient(credential_, http::TimedHttpClient(http_, 5s)); }

    Runtime runtime_;
    http::testing::CannedServer arm_;  // Azure Resource Manager
    std::shared_ptr<http::HttpClient> http_ = std::make_shared<http::HttpClient>();
    std::shared_ptr<FakeTokenCredential> credential_ = std::make_shared<FakeTokenCredential>("arm-token-17");
};

TEST_F(AzureRestClientTest, ASuccessfulAnswerIsItsParsedDocumentOrNoneWhenBlank) {
    const struct {
        int Status;
        const char* Body;
        std::optional<std::string> Document;  // compact JSON
    } cases[] = {
        {200, R"({"id":"/subscriptions/s1","properties":{"state":"Running"}})",
         std::string(R"({"id":"/subscriptions/s1","properties":{"state":"Running"}})")},
        {201, " [1, 2] ", std::string("[1,2]")},
        {202, "\"accepted\"", std::string("\"accepted\"")},
        {200, "", std::nullopt},
        {200, " \r\n\t", std::nullopt},
        {204, "", std::nullopt},
    };
    const AzureRestClient client = Client();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Body);
        arm_.Answer(c.Status, "OK", c.Body);
        const std::optional<boost::json::value> document = Send(client, "GET");
        ASSERT_EQ(document.has_value(), c.Document.has_value());
        if (document) {
            EXPECT_EQ(WriteCompactJson(*document), *c.Document);
        }
    }
}

TEST_F(AzureRestClientTest, AnAnswerOutsideTwoHundredsFailsWithAzuresWords) {
    const struct {
        int Status;
        const char* Reason;
        const char* Body;
        const char* Message;
    } cases[] = {
        {404, "Not Found", R"({"error":{"code":"ResourceNotFound","message":"The Resource 'app1' was not found."}})",
         "Azure request failed (404): ResourceNotFound: The Resource 'app1' was not found."},
        {403, "Forbidden", R"({"error":{"code":"AuthorizationFailed","message":"No read access."}})",
         "Azure request failed (403): AuthorizationFailed: No read access."},
        {502, "Bad Gateway", "<html>bad gateway</html>", "Azure request failed (502): Bad Gateway"},
        {502, "", "<html>bad gateway</html>", "Azure request failed (502): Unknown error"},
        {400, "Bad Request", R"({"error":"nope"})", "Azure request failed (400): Bad Request"},
        {301, "Moved Permanently", "", "Azure request failed (301): Moved Permanently"},
    };
    const AzureRestClient client = Client();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        arm_.Answer(c.Status, c.Reason, c.Body);
        try {
            (void)Send(client, "GET");
            ADD_FAILURE() << "no exception";
        } catch (const AzureRestException& e) {
            EXPECT_EQ(e.what(), std::string(c.Message));
            EXPECT_EQ(e.StatusCode(), c.Status);
        }
    }
}

TEST_F(AzureRestClientTest, SendsTheMethodTokenAndJsonBodyAndLogsWithoutTheQuery) {
    const struct {
        const char* Method;
        std::optional<std::string> Body;
        std::optional<std::string> Tenant;
    } cases[] = {
        {"GET", std::nullopt, std::nullopt},
        {"PUT", std::string(R"({"location":"westeurope"})"), std::string("contoso.onmicrosoft.com")},
        {"POST", std::string("{}"), std::nullopt},
    };
    const AzureRestClient client = Client();
    arm_.Answer(200, "OK", "{}");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Method);
        (void)Send(client, c.Method, c.Body, c.Tenant);
        const http::testing::ServerRequest seen = arm_.Server().Requests().back();
        EXPECT_EQ(seen.Method, c.Method);
        EXPECT_EQ(seen.Target, ResourcePath + "?api-version=2022-03-01");
        EXPECT_EQ(seen.Headers.Get("Authorization"), "Bearer arm-token-17");
        EXPECT_EQ(seen.Headers.Get("Content-Type"),
                  c.Body ? std::optional<std::string>("application/json; charset=utf-8") : std::nullopt);
        EXPECT_EQ(seen.Body, c.Body.value_or(""));
        EXPECT_EQ(credential_->Requests().back(), (identity::TokenRequestContext{{ArmScope}, c.Tenant}));
        EXPECT_THAT(http::testing::EntriesOf(log_, "Azure").back(),
                    MatchesRegex(std::string(c.Method) + " 127.0.0.1" + ResourcePath + " 200 in [0-9]+ ms"));
    }
}

TEST_F(AzureRestClientTest, OtherFailuresPassOnUnchanged) {
    const AzureRestClient client = Client();
    {
        SCOPED_TRACE("successful answer that is not JSON");
        arm_.Answer(200, "OK", "<html>maintenance</html>");
        EXPECT_THROW((void)Send(client, "GET"), JsonReadError);
    }
    {
        SCOPED_TRACE("token cannot be had");
        auto failing = std::make_shared<FakeTokenCredential>();
        failing->FailWith(identity::AuthenticationRequiredException());
        const AzureRestClient refused(failing, http::TimedHttpClient(http_, 5s));
        const std::size_t before = arm_.Server().Requests().size();
        EXPECT_THROW((void)Send(refused, "GET"), identity::AuthenticationRequiredException);
        EXPECT_EQ(arm_.Server().Requests().size(), before);
    }
    {
        SCOPED_TRACE("an answer beyond the bound");
        arm_.Answer(200, "OK", R"({"pad":")" + std::string(AzureRestClient::MaxAnswerBytes, 'x') + R"("})");
        try {
            (void)Send(client, "GET");
            ADD_FAILURE() << "no exception";
        } catch (const http::HttpAnswerTooLargeException& e) {
            EXPECT_STREQ(e.what(),
                         "127.0.0.1 sent an answer larger than 16 MB, more than this request ever takes. Check the address it "
                         "is reached at.");
        }
        EXPECT_THAT(http::testing::EntriesOf(log_, "Azure").back(),
                    MatchesRegex("GET 127.0.0.1" + ResourcePath +
                                 " after [0-9]+ ms failed: wrenhold::core::http::HttpAnswerTooLargeException: .*"));
    }
    {
        SCOPED_TRACE("host unreachable");
        const std::uint16_t closed = http::testing::ClosedPort();
        try {
            (void)runtime_.RunSync(client.SendAsync("GET", fmt::format("http://127.0.0.1:{}/x?api-version=1", closed), ArmScope,
                                                    std::nullopt, std::nullopt, {}));
            ADD_FAILURE() << "no exception";
        } catch (const http::HttpException& e) {
            EXPECT_EQ(e.what(), fmt::format("Could not connect to 127.0.0.1:{}: connection refused.", closed));
        }
        EXPECT_THAT(http::testing::EntriesOf(log_, "Azure").back(),
                    MatchesRegex("GET 127.0.0.1/x after [0-9]+ ms failed: wrenhold::core::http::HttpException: .*"));
    }
}

TEST_F(AzureRestClientTest, TheCallersCancellationPassesOn) {
    arm_.Silence();
    const AzureRestClient client = Client();
    CancelSource caller;
    std::future<std::optional<boost::json::value>> future = http::testing::Spawn(
        runtime_, client.SendAsync("GET", arm_.Url(ResourcePath), ArmScope, std::nullopt, std::nullopt, caller.Token()));
    ASSERT_TRUE(arm_.Server().WaitForRequest(1, 5s));
    caller.Cancel();
    EXPECT_THROW((void)future.get(), OperationCanceledException);
    EXPECT_THAT(http::testing::EntriesOf(log_, "Azure"), ElementsAre());
}

TEST_F(AzureRestClientTest, WithoutAClientOfItsOwnItUsesTheSharedOne) {
    arm_.Answer(200, "OK", R"({"name":"app1"})");
    const AzureRestClient first(credential_);
    const AzureRestClient second(credential_);
    EXPECT_EQ(WriteCompactJson(*Send(first, "GET")), R"({"name":"app1"})");
    EXPECT_EQ(WriteCompactJson(*Send(second, "GET")), R"({"name":"app1"})");
    EXPECT_EQ(arm_.Server().Accepts(), 1);  // one pool: the second request reuses the first's connection
}

TEST_F(AzureRestClientTest, NeedsACredential) {
    EXPECT_THROW(AzureRestClient(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace wrenhold::core::azure
