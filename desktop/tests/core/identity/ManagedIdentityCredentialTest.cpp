#include "core/identity/ManagedIdentityCredential.h"

#include "core/identity/AuthenticationFailed.h"
#include "core/identity/FormEncoding.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"

#include "core/http/CloudTesting.h"
#include "core/http/HttpTesting.h"
#include "core/http/TestHttpServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace wrenhold::core::identity {
namespace {

using namespace std::chrono_literals;
using http::testing::Answer;
using http::testing::ServerExchange;
using http::testing::TestHttpServer;
using ::testing::HasSubstr;

// The instance metadata service as Azure machines run it: it answers only requests that say
// "Metadata: true", and knows one user-assigned identity besides the system-assigned one.
class FakeMetadataService {
public:
    FakeMetadataService()
        : server_([this](ServerExchange& exchange) -> boost::asio::awaitable<void> {
              co_await exchange.WriteAsync(Respond(exchange.Request()));
          }) {}

    [[nodiscard]] std::string Endpoint() const { return server_.Url("/metadata/identity/oauth2/token"); }
    [[nodiscard]] std::vector<http::testing::ServerRequest> Requests() const { return server_.Requests(); }
    void AnswerWith(int status, std::string body) {
        const std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
    }

private:
    std::string Respond(const http::testing::ServerRequest& request) const {
        if (request.Headers.Get("Metadata") != "true") {
            return Answer(400, "Bad Request", R"({"error":"invalid_request"})");
        }
        {
            const std::lock_guard lock(mutex_);
            if (status_ != 0) return Answer(status_, "Status", body_);
        }
        const auto fields = DecodeForm(request.Target.substr(request.Target.find('?') + 1)).value_or(FormFields{});
        const auto clientId = FieldValue(fields, "client_id");
        if (clientId && *clientId != "user-assigned-1") {
            return Answer(400, "Bad Request",
                          R"({"error":"invalid_request","error_description":"Identity not found"})");
        }
        return Answer(200, "OK",
                      R"({"access_token":"planted-imds-token","expires_in":"86399","expires_on":"1700000000",)"
                      R"("resource":"x","token_type":"Bearer"})");
    }

    mutable std::mutex mutex_;
    int status_ = 0;
    std::string body_;
    TestHttpServer server_;
};

class ManagedIdentityTest : public ::testing::Test {
protected:
    AccessToken Get(const TokenRequestContext& request, std::optional<std::string> clientId = std::nullopt) {
        ManagedIdentityCredentialOptions options;
        options.Settings.ManagedIdentityEndpoint = imds_.Endpoint();
        options.ClientId = std::move(clientId);
        ManagedIdentityCredential credential(http_, std::move(options));
        return runtime_.RunSync(credential.GetTokenAsync(request, {}));
    }

    Runtime runtime_;
    std::shared_ptr<http::HttpClient> http_ = std::make_shared<http::HttpClient>();
    FakeMetadataService imds_;
};

TEST_F(ManagedIdentityTest, AsksTheMetadataServiceForTheResourcesToken) {
    const struct {
        std::optional<std::string> ClientId;
        const char* Target;
    } cases[] = {
        {std::nullopt, "/metadata/identity/oauth2/token?api-version=2018-02-01&resource=https%3A%2F%2Fvault.azure.net"},
        {std::string("user-assigned-1"),
         "/metadata/identity/oauth2/token?api-version=2018-02-01&resource=https%3A%2F%2Fvault.azure.net&client_id=user-"
         "assigned-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Target);
        const AccessToken token =
            Get({{"https://vault.azure.net/.default"}, std::string("ignored.example")}, c.ClientId);
        EXPECT_EQ(token.Token, "planted-imds-token");
        EXPECT_EQ(token.ExpiresOn, std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)));
        const auto request = imds_.Requests().back();
        EXPECT_EQ(request.Method, "GET");
        EXPECT_EQ(request.Target, c.Target);
        EXPECT_EQ(request.Headers.Get("Metadata"), "true");
    }
}

TEST_F(ManagedIdentityTest, SaysWhyNoTokenCameBack) {
    const struct {
        int Status;
        std::string Body;
        std::optional<std::string> ClientId;
        bool Unavailable;
        const char* Message;
    } cases[] = {
        {0, "", std::string("someone-else"), true,
         "The managed identity endpoint knows no such identity. Assign a managed identity to this machine, or check "
         "the identity's client id."},
        {403, R"({"error":"forbidden"})", std::nullopt, false,
         "The managed identity endpoint refused the token request with status 403. Check the identity's access, then "
         "try again."},
        {200, R"({"token":"planted"})", std::nullopt, false,
         "The managed identity endpoint sent a token answer that cannot be read: the answer holds no access token. Try "
         "again later."},
        // Token answers are a few kilobytes; what is read stops at a megabyte.
        {200, std::string(2 * 1024 * 1024, 'x'), std::nullopt, false,
         "The managed identity endpoint sent an answer too large to be a token. Check the address it is reached at."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        imds_.AnswerWith(c.Status, c.Body);
        try {
            (void)Get({{"https://vault.azure.net/.default"}, std::nullopt}, c.ClientId);
            ADD_FAILURE() << "got a token";
        } catch (const CredentialUnavailableException& failure) {
            EXPECT_TRUE(c.Unavailable);
            EXPECT_STREQ(failure.what(), c.Message);
        } catch (const AuthenticationFailedException& failure) {
            EXPECT_FALSE(c.Unavailable);
            EXPECT_STREQ(failure.what(), c.Message);
        }
    }
}

TEST_F(ManagedIdentityTest, AMachineWithoutAMetadataServiceHasNoManagedIdentity) {
    ManagedIdentityCredentialOptions options;
    options.Settings.ManagedIdentityEndpoint =
        "http://127.0.0.1:" + std::to_string(http::testing::ClosedPort()) + "/metadata/identity/oauth2/token";
    ManagedIdentityCredential credential(http_, std::move(options));
    try {
        (void)runtime_.RunSync(credential.GetTokenAsync({{"https://vault.azure.net/.default"}, std::nullopt}, {}));
        ADD_FAILURE() << "got a token";
    } catch (const CredentialUnavailableException& failure) {
        EXPECT_THAT(failure.what(), HasSubstr("No managed identity endpoint answered on this computer: "));
        EXPECT_THAT(failure.what(), HasSubstr("connection refused"));
    }
}

TEST_F(ManagedIdentityTest, RefusesRequestsForOtherThanOneResource) {
    EXPECT_THROW((void)Get({{}, std::nullopt}), std::invalid_argument);
    EXPECT_THROW((void)Get({{"https://a/.default", "https://b/.default"}, std::nullopt}), std::invalid_argument);
    EXPECT_THROW((void)Get({{"https://a/.default&client_id=x"}, std::nullopt}), std::invalid_argument);
    EXPECT_TRUE(imds_.Requests().empty());
}

}  // namespace
}  // namespace wrenhold::core::identity
