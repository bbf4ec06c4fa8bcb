#include "core/identity/InteractiveBrowserCredential.h"

#include "core/crypto/Random.h"
#include "core/identity/AccountClaims.h"
#include "core/identity/AuthenticationFailed.h"
#include "core/identity/AuthorityHost.h"
#include "core/identity/FormEncoding.h"
#include "core/identity/Pkce.h"
#include "core/identity/RedirectListener.h"
#include "core/identity/TokenCache.h"
#include "core/identity/TokenEndpoint.h"
#include "core/identity/TokenScopes.h"
#include "core/runtime/Async.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/secrets/SecureStoreUnavailableException.h"
#include "core/text/Text.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#pragma GCC diagnostic pop

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

namespace wrenhold::core::identity {

namespace {

using Clock = std::chrono::system_clock;

// An access token is renewed this long before it expires, so that it never runs out on its way.
constexpr std::chrono::minutes RenewalMargin{5};

// Asked for on every sign-in and renewal: the account's identity and a refresh token.
constexpr std::string_view OpenIdScopes[] = {"openid", "profile", "offline_access"};

std::string ScopeText(const std::vector<std::string>& scopes) {
    std::vector<std::string> all = scopes;
    for (const std::string_view scope : OpenIdScopes) {
        if (std::find(all.begin(), all.end(), scope) == all.end()) all.emplace_back(scope);
    }
    std::string text;
    for (const std::string& scope : all) {
        if (!text.empty()) text += ' ';
        text += scope;
    }
    return text;
}

// The memory cache's key: the tenant and the scopes in a fixed order.
std::string TokenKey(const std::string& tenant, std::vector<std::string> scopes) {
    std::sort(scopes.begin(), scopes.end());
    std::string key = tenant;
    for (const std::string& scope : scopes) key += "|" + scope;
    return key;
}

// "5 minutes", or "90 seconds" for a time that is not whole minutes.
std::string Words(std::chrono::seconds time) {
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(time);
    if (minutes.count() > 0 && minutes == time) {
        return fmt::format("{} minute{}", minutes.count(), minutes.count() == 1 ? "" : "s");
    }
    return fmt::format("{} second{}", time.count(), time.count() == 1 ? "" : "s");
}

struct SignedIn {
    AuthenticationRecord Record;
    AccessToken Token;
};

[[noreturn]] void ThrowNotPersisted() {
    throw AuthenticationFailedException(std::string(SecureStoreUnavailableException::Message),
                                        std::current_exception());
}

}  // namespace

struct InteractiveBrowserCredential::State {
    State(Runtime& runtime, std::shared_ptr<http::HttpClient> http, InteractiveBrowserCredentialOptions options)
        : Runner(runtime),
          Http(std::move(http)),
          Authority(ParseAuthorityHost(options.Settings.AuthorityHost)),
          Browser(options.Browser ? options.Browser
                                  : std::make_shared<SystemBrowserLauncher>(options.Settings.BrowserOpener)),
          Record(options.Record),
          Options(std::move(options)) {
        if (!Http) throw std::invalid_argument("The browser sign-in needs an HTTP client.");
        if (!Options.TokenCacheStore || Options.TokenCacheName.empty()) {
            throw std::invalid_argument("The browser sign-in needs a named token cache in a secret store.");
        }
        Cache = std::make_shared<TokenCache>(Options.TokenCacheStore, Options.TokenCacheName);
    }

    std::optional<AuthenticationRecord> CurrentRecord() const {
        const std::lock_guard lock(Mutex);
        return Record;
    }

    // The tenant a request goes to: the requested one when allowed, else the record's, else the default.
    std::string TenantFor(const TokenRequestContext& request) const {
        const std::optional<AuthenticationRecord> record = CurrentRecord();
        std::optional<std::string> own = record ? text::TrimmedOrNone(record->TenantId) : std::nullopt;
        if (!own) own = Options.TenantId;
        return ResolveTenant(request.TenantId, own, Options.AdditionallyAllowedTenants).value_or(Options.TenantId);
    }

    std::optional<AccessToken> Remembered(const std::string& key) const {
        const std::lock_guard lock(Mutex);
        const auto found = Tokens.find(key);
        if (found == Tokens.end() || found->second.ExpiresOn <= Clock::now() + RenewalMargin) return std::nullopt;
        return found->second;
    }

    void Remember(const std::string& key, const AccessToken& token) {
        const std::lock_guard lock(Mutex);
        Tokens[key] = token;
    }

    TokenCacheKey CacheKey(const std::string& homeAccountId) const {
        return TokenCacheKey{Authority.Host, homeAccountId, Options.Settings.ClientId};
    }

    boost::asio::awaitable<std::optional<std::string>> FindRefreshTokenAsync(TokenCacheKey key, CancelToken token) {
        auto find = [cache = Cache, key = std::move(key)](const CancelToken& jobToken) {
            return cache->FindRefreshToken(key, jobToken);
        };
        co_return co_await RunBlockingAsync(Runner, std::move(find), std::move(token));
    }

    // Keeps a new refresh token; a store that cannot keep it fails the request, as the token would be
    // lost with this process.
    boost::asio::awaitable<void> SaveRefreshTokenAsync(TokenCacheKey key, std::string refreshToken, CancelToken token) {
        auto save = [cache = Cache, key = std::move(key),
                     refreshToken = std::move(refreshToken)](const CancelToken& jobToken) {
            cache->SaveRefreshToken(key, refreshToken, jobToken);
        };
        try {
            co_await RunBlockingAsync(Runner, std::move(save), std::move(token));
        } catch (const TokenCachePersistenceException&) {
            ThrowNotPersisted();
        }
    }

    // A new access token through the refresh token, or none when only a new sign-in can give one (the
    // reason is then in `needsSignIn`).
    boost::asio::awaitable<std::optional<AccessToken>> RenewAsync(const AuthenticationRecord& record,
                                                                  const std::string& tenant,
                                                                  const std::vector<std::string>& scopes,
                                                                  std::exception_ptr& needsSignIn, CancelToken token) {
        const TokenCacheKey key = CacheKey(record.HomeAccountId);
        const std::optional<std::string> refreshToken = co_await FindRefreshTokenAsync(key, token);
        if (!refreshToken) co_return std::nullopt;
        const FormFields form = {{"grant_type", "refresh_token"},
                                 {"client_id", Options.Settings.ClientId},
                                 {"refresh_token", *refreshToken},
                                 {"scope", ScopeText(scopes)},
                                 {"client_info", "1"}};
        std::optional<TokenAnswer> answer;
        try {
            answer = co_await RequestTokenAsync(*Http, Authority.Endpoint(tenant, "token"), form, token);
        } catch (const TokenEndpointException& refusal) {
            if (!refusal.NeedsInteraction()) throw;
            needsSignIn = std::current_exception();
        }
        if (!answer) co_return std::nullopt;
        if (answer->RefreshToken && *answer->RefreshToken != *refreshToken) {
            co_await SaveRefreshTokenAsync(key, *answer->RefreshToken, token);
        }
        co_return AccessToken{std::move(answer->AccessToken), answer->ExpiresOn};
    }

    // Shows the sign-in page and waits for the code it brings back.
    boost::asio::awaitable<std::string> AskForCodeAsync(const std::string& url, RedirectListener& listener,
                                                        const std::string& state, CancelToken token) {
        CancelSource limit{token};
        limit.CancelAfter(Options.BrowserTimeout);
        // Whichever side ends first decides, and the other is cancelled: the listener with the code
        // (or the authority's error), the browser side when it could not open the page.
        const auto executor = co_await boost::asio::this_coro::executor;
        auto [order, listened, code, opened] =
            co_await boost::asio::experimental::make_parallel_group(
                boost::asio::co_spawn(executor, listener.WaitForCodeAsync(state, limit.Token()), boost::asio::deferred),
                boost::asio::co_spawn(executor, OpenThenWaitAsync(url, limit.Token()), boost::asio::deferred))
                .async_wait(boost::asio::experimental::wait_for_one(), boost::asio::use_awaitable);
        const std::exception_ptr& failure = order[0] == 0 ? listened : opened;
        if (order[0] == 0 && !failure) co_return std::move(code);
        try {
            if (failure) std::rethrow_exception(failure);
        } catch (const OperationCanceledException&) {
            if (token.IsCancellationRequested()) throw;
        }
        throw AuthenticationFailedException(
            fmt::format("The sign-in was not finished in the browser within {}. Sign in again and finish it in the "
                        "browser.",
                        Words(Options.BrowserTimeout)));
    }

    // Opens the page; the sign-in itself ends at the listener, so this side only ends early when the
    // browser could not be opened, or when the time for the sign-in is up.
    boost::asio::awaitable<void> OpenThenWaitAsync(std::string url, CancelToken token) {
        co_await Browser->OpenAsync(std::move(url), token);
        co_await DelayAsync(Options.BrowserTimeout, token);
    }

    // Signs in through the browser; remembers and gives the account's record and the access token.
    boost::asio::awaitable<SignedIn> SignInAsync(const std::string& tenant, const std::vector<std::string>& scopes,
                                                 CancelToken token) {
        const ProofKey proof = MakeProofKey();
        const std::string state = RandomHex(16);
        RedirectListener listener(co_await boost::asio::this_coro::executor);
        const std::optional<AuthenticationRecord> known = CurrentRecord();
        FormFields query = {{"client_id", Options.Settings.ClientId},
                            {"response_type", "code"},
                            {"redirect_uri", listener.RedirectUri()},
                            {"scope", ScopeText(scopes)},
                            {"state", state},
                            {"code_challenge", proof.Challenge},
                            {"code_challenge_method", "S256"},
                            {"response_mode", "query"},
                            {"client_info", "1"}};
        if (known && !known->Username.empty()) {
            query.emplace_back("login_hint", known->Username);
        } else {
            query.emplace_back("prompt", "select_account");
        }
        const std::string url = Authority.Endpoint(tenant, "authorize") + "?" + EncodeForm(query);
        const std::string code = co_await AskForCodeAsync(url, listener, state, token);

        const FormFields form = {{"grant_type", "authorization_code"},
                                 {"client_id", Options.Settings.ClientId},
                                 {"code", code},
                                 {"redirect_uri", listener.RedirectUri()},
                                 {"code_verifier", proof.Verifier},
                                 {"scope", ScopeText(scopes)},
                                 {"client_info", "1"}};
        TokenAnswer answer = co_await RequestTokenAsync(*Http, Authority.Endpoint(tenant, "token"), form, token);
        const AccountClaims account = ReadAccountClaims(answer);
        AuthenticationRecord record{account.Username, Authority.Host, account.HomeAccountId, account.TenantId,
                                    Options.Settings.ClientId};
        if (answer.RefreshToken) {
            co_await SaveRefreshTokenAsync(CacheKey(record.HomeAccountId), *answer.RefreshToken, token);
        }
        {
            const std::lock_guard lock(Mutex);
            Record = record;
        }
        AccessToken accessToken{std::move(answer.AccessToken), answer.ExpiresOn};
        Remember(TokenKey(tenant, scopes), accessToken);
        co_return SignedIn{std::move(record), std::move(accessToken)};
    }

    Runtime& Runner;
    std::shared_ptr<http::HttpClient> Http;
    AuthorityHost Authority;
    std::shared_ptr<IBrowserLauncher> Browser;
    std::shared_ptr<TokenCache> Cache;

    mutable std::mutex Mutex;
    std::optional<AuthenticationRecord> Record;
    std::map<std::string, AccessToken> Tokens;

    const InteractiveBrowserCredentialOptions Options;
};

namespace {

void CheckScopes(const std::vector<std::string>& scopes) {
    if (scopes.empty()) throw std::invalid_argument("A token request must name at least one scope.");
    for (const std::string& scope : scopes) CheckScope(scope);
}

}  // namespace

InteractiveBrowserCredential::InteractiveBrowserCredential(Runtime& runtime, std::shared_ptr<http::HttpClient> http,
                                                           InteractiveBrowserCredentialOptions options)
    : state_(std::make_shared<State>(runtime, std::move(http), std::move(options))) {}

InteractiveBrowserCredential::~InteractiveBrowserCredential() = default;

std::optional<AuthenticationRecord> InteractiveBrowserCredential::Record() const {
    return state_->CurrentRecord();
}

boost::asio::awaitable<AccessToken> InteractiveBrowserCredential::GetTokenAsync(TokenRequestContext request,
                                                                                CancelToken token) {
    const std::shared_ptr<State> state = state_;
    CheckScopes(request.Scopes);
    const std::string tenant = state->TenantFor(request);
    const std::string key = TokenKey(tenant, request.Scopes);
    if (auto remembered = state->Remembered(key)) co_return std::move(*remembered);

    std::exception_ptr needsSignIn;
    if (const std::optional<AuthenticationRecord> record = state->CurrentRecord()) {
        if (auto renewed = co_await state->RenewAsync(*record, tenant, request.Scopes, needsSignIn, token)) {
            state->Remember(key, *renewed);
            co_return std::move(*renewed);
        }
    }
    if (state->Options.DisableAutomaticAuthentication) throw AuthenticationRequiredException(needsSignIn);
    SignedIn signedIn = co_await state->SignInAsync(tenant, request.Scopes, token);
    co_return std::move(signedIn.Token);
}

boost::asio::awaitable<AuthenticationRecord> InteractiveBrowserCredential::AuthenticateAsync(
    TokenRequestContext request, CancelToken token) {
    const std::shared_ptr<State> state = state_;
    CheckScopes(request.Scopes);
    SignedIn signedIn = co_await state->SignInAsync(state->TenantFor(request), request.Scopes, token);
    co_return std::move(signedIn.Record);
}

}  // namespace wrenhold::core::identity
