#include "core/identity/InteractiveBrowserCredential.h"

#include "core/identity/AuthenticationFailed.h"
#include "core/identity/TokenEndpoint.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/secrets/SecureStoreUnavailableException.h"

#include "core/http/CloudTesting.h"
#include "core/http/HttpTesting.h"
#include "core/identity/FakeAuthority.h"
#include "core/identity/FakeBrowser.h"
#include "support/MemorySecretStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>

namespace wrenhold::core::identity {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing::FakeAuthority;
using testing::FakeBrowser;
using ::testing::HasSubstr;
using wrenhold::testing::MemorySecretStore;
using testing::QueryField;

const std::string ArmScope = "https://management.azure.com/.default";
const std::string SqlScope = "https://database.windows.net//.default";
const std::string CacheEntry = "token-cache:wrenhold";

TokenRequestContext ForScope(const std::string& scope, std::optional<std::string> tenant = std::nullopt) {
    return TokenRequestContext{{scope}, std::move(tenant)};
}

class BrowserCredentialTest : public ::testing::Test {
protected:
    std::shared_ptr<InteractiveBrowserCredential> Make(FakeBrowser::Act act,
                                                       std::optional<AuthenticationRecord> record = std::nullopt,
                                                       bool automatic = false) {
        browser_ = std::make_shared<FakeBrowser>(authority_, act);
        InteractiveBrowserCredentialOptions options;
        options.Settings.AuthorityHost = authority_.Host();
        options.Record = std::move(record);
        options.DisableAutomaticAuthentication = !automatic;
        options.TokenCacheName = "wrenhold";
        options.TokenCacheStore = store_;
        options.AdditionallyAllowedTenants = allowed_;
        options.Browser = browser_;
        options.BrowserTimeout = browserTimeout_;
        return std::make_shared<InteractiveBrowserCredential>(runtime_, http_, std::move(options));
    }

    template <typename T>
    T Run(boost::asio::awaitable<T> work) {
        return runtime_.RunSync(std::move(work));
    }

    // Signs in through the browser and gives the record.
    AuthenticationRecord SignIn() {
        auto credential = Make(FakeBrowser::Act::SignIn);
        return Run(credential->AuthenticateAsync(ForScope(ArmScope), {}));
    }

    Runtime runtime_;
    std::shared_ptr<http::HttpClient> http_ = std::make_shared<http::HttpClient>();
    FakeAuthority authority_;
    std::shared_ptr<MemorySecretStore> store_ = std::make_shared<MemorySecretStore>();
    std::shared_ptr<FakeBrowser> browser_;
    std::vector<std::string> allowed_ = {"*"};
    std::chrono::seconds browserTimeout_{60};
};

TEST_F(BrowserCredentialTest, SignsInWithTheCodeFlowAndAProofKey) {
    auto credential = Make(FakeBrowser::Act::SignIn);
    const AuthenticationRecord record = Run(credential->AuthenticateAsync(ForScope(ArmScope), {}));

    ASSERT_EQ(browser_->Opened().size(), 1U);
    const std::string url = browser_->Opened().front();
    EXPECT_THAT(url, ::testing::StartsWith(authority_.Host() + "/organizations/oauth2/v2.0/authorize?"));
    EXPECT_EQ(QueryField(url, "client_id"), IdentitySettings::DefaultClientId);
    EXPECT_EQ(QueryField(url, "response_type"), "code");
    EXPECT_EQ(QueryField(url, "code_challenge_method"), "S256");
    EXPECT_EQ(QueryField(url, "code_challenge").size(), 43U);
    EXPECT_EQ(QueryField(url, "state").size(), 32U);
    EXPECT_EQ(QueryField(url, "prompt"), "select_account");
    EXPECT_EQ(QueryField(url, "scope"), ArmScope + " openid profile offline_access");
    EXPECT_THAT(QueryField(url, "redirect_uri"), ::testing::MatchesRegex("http://localhost:[0-9]+"));
    EXPECT_THAT(browser_->Statuses(), ElementsAre(200));

    // The code was exchanged once, with the verifier that matches the challenge (the authority checks it).
    const auto requests = authority_.TokenRequests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].Tenant, "organizations");
    EXPECT_EQ(FieldValue(requests[0].Form, "grant_type"), "authorization_code");
    EXPECT_EQ(FieldValue(requests[0].Form, "code"), authority_.Codes().at(0));
    EXPECT_EQ(FieldValue(requests[0].Form, "redirect_uri"), QueryField(url, "redirect_uri"));

    const FakeAuthority::Account ada;
    EXPECT_EQ(record.Username, ada.UserName);
    EXPECT_EQ(record.Authority, authority_.HostAndPort());
    EXPECT_EQ(record.HomeAccountId, ada.ObjectId + "." + ada.HomeTenant);
    EXPECT_EQ(record.TenantId, ada.TenantClaim);
    EXPECT_EQ(record.ClientId, IdentitySettings::DefaultClientId);
    EXPECT_EQ(credential->Record(), record);

    // The refresh token lives in the secret store's one entry, and nowhere else.
    const auto secrets = store_->All();
    ASSERT_EQ(secrets.size(), 1U);
    EXPECT_EQ(secrets.begin()->first, CacheEntry);
    EXPECT_THAT(secrets.begin()->second, HasSubstr(authority_.RefreshTokens().at(0)));
    EXPECT_THAT(secrets.begin()->second, ::testing::Not(HasSubstr(authority_.AccessTokens().at(0))));

    // Later tokens come silently from the account's own tenant, without the browser.
    const AccessToken token = Run(credential->GetTokenAsync(ForScope(ArmScope), {}));
    EXPECT_EQ(token.Token, authority_.AccessTokens().at(1));
    ASSERT_EQ(authority_.TokenRequests().size(), 2U);
    EXPECT_EQ(authority_.TokenRequests()[1].Tenant, ada.TenantClaim);
    EXPECT_EQ(FieldValue(authority_.TokenRequests()[1].Form, "grant_type"), "refresh_token");
    EXPECT_EQ(browser_->Opened().size(), 1U);
}

TEST_F(BrowserCredentialTest, AnAnswerWithAnotherStateIsRefusedAndTheSignInGoesOn) {
    auto credential = Make(FakeBrowser::Act::ForgedStateThenSignIn);
    const AuthenticationRecord record = Run(credential->AuthenticateAsync(ForScope(ArmScope), {}));
    EXPECT_EQ(record.Username, FakeAuthority::Account().UserName);
    EXPECT_THAT(browser_->Statuses(), ElementsAre(400, 200));
    // Only the code that came with the right state was exchanged.
    ASSERT_EQ(authority_.TokenRequests().size(), 1U);
    EXPECT_EQ(FieldValue(authority_.TokenRequests()[0].Form, "code"), authority_.Codes().at(1));
}

TEST_F(BrowserCredentialTest, ARefusedSignInFailsWithoutATokenRequest) {
    auto credential = Make(FakeBrowser::Act::Refuse);
    try {
        (void)Run(credential->AuthenticateAsync(ForScope(ArmScope), {}));
        ADD_FAILURE() << "signed in";
    } catch (const AuthenticationFailedException& failure) {
        EXPECT_STREQ(failure.what(),
                     "The sign-in did not finish in the browser (access_denied: The user declined.). Sign in again to "
                     "continue.");
    }
    EXPECT_TRUE(authority_.TokenRequests().empty());
    EXPECT_TRUE(store_->All().empty());
    EXPECT_EQ(credential->Record(), std::nullopt);
}

TEST_F(BrowserCredentialTest, ABrowserThatCannotBeOpenedFailsTheSignIn) {
    auto credential = Make(FakeBrowser::Act::CannotOpen);
    EXPECT_THROW((void)Run(credential->AuthenticateAsync(ForScope(ArmScope), {})), AuthenticationFailedException);
    EXPECT_TRUE(authority_.TokenRequests().empty());
}

TEST_F(BrowserCredentialTest, ASignInNotFinishedInTimeFails) {
    browserTimeout_ = 1s;
    auto credential = Make(FakeBrowser::Act::Ignore);
    const auto start = std::chrono::steady_clock::now();
    try {
        (void)Run(credential->AuthenticateAsync(ForScope(ArmScope), {}));
        ADD_FAILURE() << "signed in";
    } catch (const AuthenticationFailedException& failure) {
        EXPECT_STREQ(failure.what(),
                     "The sign-in was not finished in the browser within 1 second. Sign in again and finish it in the "
                     "browser.");
    }
    EXPECT_LT(http::testing::Since(start), 10s);
}

TEST_F(BrowserCredentialTest, ACancelledSignInEndsAtOnce) {
    auto credential = Make(FakeBrowser::Act::Ignore);
    CancelSource cancel;
    auto signIn = http::testing::Spawn(runtime_, credential->AuthenticateAsync(ForScope(ArmScope), cancel.Token()));
    EXPECT_EQ(signIn.wait_for(200ms), std::future_status::timeout);
    cancel.Cancel();
    ASSERT_EQ(signIn.wait_for(5s), std::future_status::ready);
    EXPECT_THROW((void)signIn.get(), OperationCanceledException);
}

TEST_F(BrowserCredentialTest, GetsLaterTokensSilentlyWithTheCachedRefreshToken) {
    const AuthenticationRecord record = SignIn();
    const std::string firstRefresh = authority_.RefreshTokens().at(0);

    // A new credential with the record, as a later start of the program makes it.
    auto credential = Make(FakeBrowser::Act::Ignore, record);
    const AccessToken sql = Run(credential->GetTokenAsync(ForScope(SqlScope), {}));
    EXPECT_EQ(sql.Token, authority_.AccessTokens().at(1));
    EXPECT_GT(sql.ExpiresOn, std::chrono::system_clock::now() + 50min);
    EXPECT_TRUE(browser_->Opened().empty());

    const auto requests = authority_.TokenRequests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[1].Tenant, record.TenantId);
    EXPECT_EQ(FieldValue(requests[1].Form, "grant_type"), "refresh_token");
    EXPECT_EQ(FieldValue(requests[1].Form, "refresh_token"), firstRefresh);
    EXPECT_EQ(FieldValue(requests[1].Form, "scope"), SqlScope + " openid profile offline_access");

    // The rotated refresh token replaced the old one in the cache.
    const std::string cache = store_->All().at(CacheEntry);
    EXPECT_THAT(cache, HasSubstr(authority_.RefreshTokens().at(1)));
    EXPECT_THAT(cache, ::testing::Not(HasSubstr(firstRefresh)));

    // Asked again, the token comes from memory; another scope renews again.
    EXPECT_EQ(Run(credential->GetTokenAsync(ForScope(SqlScope), {})).Token, sql.Token);
    EXPECT_EQ(authority_.TokenRequests().size(), 2U);
    (void)Run(credential->GetTokenAsync(ForScope(ArmScope), {}));
    EXPECT_EQ(authority_.TokenRequests().size(), 3U);
}

TEST_F(BrowserCredentialTest, ATokenAboutToExpireIsRenewed) {
    authority_.SetExpiresIn(120);
    const AuthenticationRecord record = SignIn();
    auto credential = Make(FakeBrowser::Act::Ignore, record);
    (void)Run(credential->GetTokenAsync(ForScope(ArmScope), {}));
    (void)Run(credential->GetTokenAsync(ForScope(ArmScope), {}));
    EXPECT_EQ(authority_.TokenRequests().size(), 3U);
}

TEST_F(BrowserCredentialTest, WithoutACachedRefreshTokenAuthenticationIsRequired) {
    const struct {
        const char* Name;
        std::function<void()> Prepare;
        bool CausedByRefusal;
    } cases[] = {
        {"no cache at all", [&] { (void)store_->Remove(CacheEntry); }, false},
        {"a cache that cannot be read", [&] { store_->Set(CacheEntry, "not json"); }, false},
        {"a revoked refresh token", [&] { authority_.RevokeRefreshTokens(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const AuthenticationRecord record = SignIn();
        c.Prepare();
        const std::size_t before = authority_.TokenRequests().size();
        auto credential = Make(FakeBrowser::Act::SignIn, record);
        try {
            (void)Run(credential->GetTokenAsync(ForScope(ArmScope), {}));
            ADD_FAILURE() << "got a token";
        } catch (const AuthenticationRequiredException& failure) {
            EXPECT_STREQ(failure.what(), AuthenticationRequiredException::Message);
            bool causedByRefusal = false;
            try {
                if (failure.Inner()) std::rethrow_exception(failure.Inner());
            } catch (const TokenEndpointException& refusal) {
                causedByRefusal = refusal.Error() == "invalid_grant";
            }
            EXPECT_EQ(causedByRefusal, c.CausedByRefusal);
        }
        EXPECT_TRUE(browser_->Opened().empty());
        EXPECT_EQ(authority_.TokenRequests().size(), before + (c.CausedByRefusal ? 1U : 0U));
    }
}

TEST_F(BrowserCredentialTest, WithAutomaticSignInTheBrowserOpensWhenNeeded) {
    auto credential = Make(FakeBrowser::Act::SignIn, std::nullopt, true);
    const AccessToken token = Run(credential->GetTokenAsync(ForScope(ArmScope), {}));
    EXPECT_EQ(browser_->Opened().size(), 1U);
    EXPECT_EQ(token.Token, authority_.AccessTokens().at(0));
    ASSERT_TRUE(credential->Record());
    EXPECT_EQ(credential->Record()->Username, FakeAuthority::Account().UserName);
}

TEST_F(BrowserCredentialTest, AnAuthorityFailureOtherThanARefusalIsNotAnAuthenticationRequest) {
    const AuthenticationRecord record = SignIn();
    const struct {
        int Status;
        std::string Body;
        const char* Message;
    } cases[] = {
        {500, "<html>down</html>",
         "Microsoft Entra ID answered the token request with status 500. Try again later; if it keeps failing, check "
         "the network and any proxy between this computer and Microsoft Entra ID."},
        {400, R"({"error":"invalid_scope","error_description":"AADSTS70011: The scope is not valid.\r\nTrace ID: 1"})",
         "Microsoft Entra ID refused the token request (invalid_scope: AADSTS70011: The scope is not valid.). Sign in "
         "again; if it keeps failing, ask your administrator whether your account may use this tenant and resource."},
        {200, R"({"access_token":"x"})",
         "Microsoft Entra ID sent a token answer that cannot be read: the answer does not say when the token expires. "
         "Try again later."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        authority_.AnswerWith(c.Status, c.Body);
        auto credential = Make(FakeBrowser::Act::SignIn, record);
        try {
            (void)Run(credential->GetTokenAsync(ForScope(ArmScope), {}));
            ADD_FAILURE() << "got a token";
        } catch (const AuthenticationRequiredException&) {
            ADD_FAILURE() << "asked for a new sign-in";
        } catch (const AuthenticationFailedException& failure) {
            EXPECT_STREQ(failure.what(), c.Message);
        }
    }
}

TEST_F(BrowserCredentialTest, AnAuthorityThatCannotBeReachedFails) {
    const AuthenticationRecord record = SignIn();
    browser_ = std::make_shared<FakeBrowser>(authority_, FakeBrowser::Act::Ignore);
    InteractiveBrowserCredentialOptions options;
    options.Settings.AuthorityHost = "http://127.0.0.1:" + std::to_string(http::testing::ClosedPort());
    options.Record = record;
    options.DisableAutomaticAuthentication = true;
    options.TokenCacheName = "wrenhold";
    options.TokenCacheStore = store_;
    // The cache is keyed by the authority; keep the account's token under the closed one too.
    const std::string cache = store_->All().at(CacheEntry);
    store_->Set(CacheEntry,
                std::string(cache).replace(cache.find(authority_.HostAndPort()), authority_.HostAndPort().size(),
                                           options.Settings.AuthorityHost.substr(7)));
    auto credential = std::make_shared<InteractiveBrowserCredential>(runtime_, http_, std::move(options));
    try {
        (void)Run(credential->GetTokenAsync(ForScope(ArmScope), {}));
        ADD_FAILURE() << "got a token";
    } catch (const AuthenticationRequiredException&) {
        ADD_FAILURE() << "asked for a new sign-in";
    } catch (const AuthenticationFailedException& failure) {
        EXPECT_THAT(failure.what(), HasSubstr("Microsoft Entra ID could not be reached: "));
        EXPECT_THAT(failure.what(), HasSubstr("Check the network connection, then try again."));
    }
}

TEST_F(BrowserCredentialTest, ATokenCacheThatCannotBeKeptFailsTheSignIn) {
    store_->MakeUnreachable();
    auto credential = Make(FakeBrowser::Act::SignIn);
    try {
        (void)Run(credential->AuthenticateAsync(ForScope(ArmScope), {}));
        ADD_FAILURE() << "signed in";
    } catch (const AuthenticationFailedException& failure) {
        EXPECT_EQ(std::string(failure.what()), SecureStoreUnavailableException::Message);
        try {
            std::rethrow_exception(failure.Inner());
        } catch (const TokenCachePersistenceException& persistence) {
            EXPECT_THROW(std::rethrow_exception(persistence.Inner()), SecureStoreUnavailableException);
        }
    }
    EXPECT_EQ(credential->Record(), std::nullopt);
}

TEST_F(BrowserCredentialTest, OtherTenantsAreAskedForWhenAllowed) {
    const AuthenticationRecord record = SignIn();
    auto credential = Make(FakeBrowser::Act::Ignore, record);
    (void)Run(credential->GetTokenAsync(ForScope(ArmScope, "fabrikam.example"), {}));
    EXPECT_EQ(authority_.TokenRequests().back().Tenant, "fabrikam.example");

    allowed_ = {};
    credential = Make(FakeBrowser::Act::Ignore, record);
    const std::size_t before = authority_.TokenRequests().size();
    EXPECT_THROW((void)Run(credential->GetTokenAsync(ForScope(ArmScope, "northwind.example"), {})),
                 AuthenticationFailedException);
    (void)Run(credential->GetTokenAsync(ForScope(ArmScope, record.TenantId), {}));
    EXPECT_EQ(authority_.TokenRequests().size(), before + 1);
    EXPECT_EQ(authority_.TokenRequests().back().Tenant, record.TenantId);
}

TEST_F(BrowserCredentialTest, RefusesMalformedRequestsAndSettings) {
    auto credential = Make(FakeBrowser::Act::Ignore);
    EXPECT_THROW((void)Run(credential->GetTokenAsync(TokenRequestContext{}, {})), std::invalid_argument);
    EXPECT_THROW((void)Run(credential->GetTokenAsync(ForScope("https://x/.default&prompt=none"), {})),
                 std::invalid_argument);
    EXPECT_THROW((void)Run(credential->GetTokenAsync(ForScope(ArmScope, "../common"), {})), std::invalid_argument);

    InteractiveBrowserCredentialOptions options;
    options.TokenCacheName = "wrenhold";
    options.TokenCacheStore = store_;
    options.Settings.AuthorityHost = "http://login.microsoftonline.com";
    EXPECT_THROW(InteractiveBrowserCredential(runtime_, http_, options), std::invalid_argument);
    options.Settings.AuthorityHost = authority_.Host();
    options.TokenCacheStore = nullptr;
    EXPECT_THROW(InteractiveBrowserCredential(runtime_, http_, options), std::invalid_argument);
    EXPECT_TRUE(browser_->Opened().empty());
}

}  // namespace
}  // namespace wrenhold::core::identity
