#include "engine/probes/ProberTesting.h"

#include "core/http/TestCertificates.h"
#include "core/http/TestHttpServer.h"
#include "core/text/Base64.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using boost::asio::awaitable;
using core::http::testing::Answer;
using core::http::testing::LeafSpec;
using core::http::testing::ServerExchange;
using core::http::testing::ServerRequest;
using core::http::testing::TestHttpServer;

const LeafSpec LocalLeaf{.CommonName = "localhost", .DnsNames = {"localhost"}, .IpAddresses = {"127.0.0.1"}};
const std::string Password = "s3cret pass";

std::string Basic(const std::string& user, const std::string& password) {
    return "Basic " + core::ToBase64(user + ":" + password);
}

// Answers 200 to requests that sign in as bob, and 401 to others.
awaitable<void> SignInRequired(ServerExchange& exchange) {
    if (exchange.Request().Headers.Get("Authorization") == Basic("bob", Password)) {
        co_await exchange.WriteAsync(Answer(200, "OK", "hello bob"));
    } else {
        const std::string answer = testing::AnswerWith(401, "Unauthorized", "WWW-Authenticate", "Basic", "");
        co_await exchange.WriteAsync(answer);
    }
}

awaitable<void> Hello(ServerExchange& exchange) { co_await exchange.WriteAsync(Answer(200, "OK", "hello")); }

class UrlProbeSignInTest : public testing::ProberTest {
protected:
    OndrelMonitor SignedIn(std::string address) {
        OndrelMonitor monitor = Url(std::move(address));
        monitor.User = "bob";
        return monitor;
    }

    static std::vector<std::optional<std::string>> Authorizations(const TestHttpServer& server) {
        std::vector<std::optional<std::string>> seen;
        for (const ServerRequest& request : server.Requests()) {
            seen.push_back(request.Headers.Get("Authorization"));
        }
        return seen;
    }

    core::http::testing::TestIdentity identity_ = root_.Authority().Issue(LocalLeaf);
};

TEST_F(UrlProbeSignInTest, AMonitorWithAUserSignsInWithItsSavedPassword) {
    TestHttpServer server(SignInRequired, identity_);
    const OndrelMonitor monitor = SignedIn(server.Url("/", "localhost"));
    SavePassword(monitor, Password);

    const OndrelCheck check = Check(monitor);

    EXPECT_TRUE(check.Up) << check.Summary;
    EXPECT_EQ(Authorizations(server), (std::vector<std::optional<std::string>>{Basic("bob", Password)}));
    EXPECT_EQ(AllText(check).find(Password), std::string::npos);
}

TEST_F(UrlProbeSignInTest, AUserWithoutASavedPasswordGivesTheHintWithoutAnyRequest) {
    TestHttpServer server(SignInRequired, identity_);
    const OndrelMonitor monitor = SignedIn(server.Url("/", "localhost"));

    const OndrelCheck check = Check(monitor);

    EXPECT_TRUE(check.Failed());
    EXPECT_EQ(check.Summary, OndrelSecrets::Hint(monitor, "shop.ondrel.json", std::nullopt));
    EXPECT_EQ(check.Error, "The password is not saved.");
    EXPECT_FALSE(check.ResponseMs);
    EXPECT_FALSE(check.Details);
    EXPECT_EQ(server.Accepts(), 0);
}

TEST_F(UrlProbeSignInTest, APasswordIsNeverSentInTheClear) {
    TestHttpServer server(SignInRequired);
    const OndrelMonitor monitor = SignedIn(server.Url("/"));
    SavePassword(monitor, Password);

    const OndrelCheck check = Check(monitor);

    EXPECT_TRUE(check.Failed());
    EXPECT_EQ(check.Summary, "The check could not be made. The password of bob is only ever sent encrypted. Change "
                             "the monitor's address to an https address, or remove its user.");
    EXPECT_EQ(server.Accepts(), 0);
}

struct BrokenValueCase {
    const char* Name;
    std::string User;
    std::string Password;
    std::string Method;
    const char* Reason;
};

// Test names show the case's name.
void PrintTo(const BrokenValueCase& c, std::ostream* out) { *out << c.Name; }

class UrlProbeBrokenValueTest : public UrlProbeSignInTest, public ::testing::WithParamInterface<BrokenValueCase> {};

TEST_P(UrlProbeBrokenValueTest, AValueThatWouldBreakTheRequestHeadFailsTheCheckBeforeAnythingIsSent) {
    const BrokenValueCase& c = GetParam();
    TestHttpServer server(SignInRequired, identity_);
    OndrelMonitor monitor = SignedIn(server.Url("/", "localhost"));
    monitor.User = c.User;
    monitor.Method = c.Method;
    SavePassword(monitor, c.Password);

    const OndrelCheck check = Check(monitor);

    EXPECT_TRUE(check.Failed());
    EXPECT_EQ(check.Error, c.Reason);
    EXPECT_EQ(check.Summary, std::string("The check could not be made. ") + c.Reason);
    EXPECT_EQ(server.Accepts(), 0);
}

const char* const PasswordBreaks = "The password saved for this monitor holds a line break or a NUL character, which a "
                                   "request cannot carry. Save the password again without it.";
const char* const UserBreaks = "The user of this monitor holds a line break or a NUL character, which a request cannot "
                               "carry. Correct the user in the project file.";
const char* const MethodBreaks = "The method of this monitor holds a line break or a NUL character, which a request "
                                 "cannot carry. Correct the method in the project file.";

INSTANTIATE_TEST_SUITE_P(
    Values, UrlProbeBrokenValueTest,
    ::testing::Values(BrokenValueCase{"PasswordWithCrLf", "bob", "pw\r\nX-Evil: 1", "GET", PasswordBreaks},
                      BrokenValueCase{"PasswordWithLf", "bob", "pw\nmore", "GET", PasswordBreaks},
                      BrokenValueCase{"PasswordWithCr", "bob", "pw\rmore", "GET", PasswordBreaks},
                      BrokenValueCase{"PasswordWithNul", "bob", std::string("pw\0more", 7), "GET", PasswordBreaks},
                      BrokenValueCase{"UserWithCrLf", "bob\r\nX-Evil: 1", "pw", "GET", UserBreaks},
                      BrokenValueCase{"UserWithNul", std::string("bob\0x", 5), "pw", "GET", UserBreaks},
                      BrokenValueCase{"MethodWithCrLf", "bob", "pw", "GET / HTTP/1.1\r\nX-Evil: 1\r\n", MethodBreaks}),
    [](const ::testing::TestParamInfo<BrokenValueCase>& param) { return std::string(param.param.Name); });

TEST_F(UrlProbeSignInTest, TheAuthorizationGoesOnlyToTheMonitorsOwnHostAndComesBackWithIt) {
    std::string port;
    TestHttpServer server(
        [&port](ServerExchange& exchange) -> awaitable<void> {
            const std::string& target = exchange.Request().Target;
            if (target == "/start") {
                const std::string answer = testing::AnswerWith(302, "Found", "Location", "https://127.0.0.1" + port + "/elsewhere", "");
                co_await exchange.WriteAsync(answer);
            } else if (target == "/elsewhere") {
                const std::string answer = testing::AnswerWith(302, "Found", "Location", "https://LOCALHOST" + port + "/end", "");
                co_await exchange.WriteAsync(answer);
            } else {
                co_await exchange.WriteAsync(Answer(200, "OK", "end"));
            }
        },
        identity_);
    port = ":" + std::to_string(server.Port());
    const OndrelMonitor monitor = SignedIn(server.Url("/start", "localhost"));
    SavePassword(monitor, Password);

    const OndrelCheck check = Check(monitor);

    EXPECT_TRUE(check.Up) << check.Summary;
    EXPECT_EQ(Authorizations(server), (std::vector<std::optional<std::string>>{Basic("bob", Password), std::nullopt,
                                                                               Basic("bob", Password)}));
}

struct RedirectTargetCase {
    const char* Name;
    bool Tls;
};

// Test names show the case's name.
void PrintTo(const RedirectTargetCase& c, std::ostream* out) { *out << c.Name; }

class UrlProbeSignInRedirectTest : public UrlProbeSignInTest, public ::testing::WithParamInterface<RedirectTargetCase> {};

TEST_P(UrlProbeSignInRedirectTest, ARedirectToAnotherPortOrToPlainHttpCarriesNoAuthorization) {
    TestHttpServer target(Hello, GetParam().Tls ? std::optional(identity_) : std::nullopt);
    TestHttpServer server(
        [&target](ServerExchange& exchange) -> awaitable<void> {
            const std::string answer = testing::AnswerWith(307, "Temporary Redirect", "Location", target.Url("/next", "localhost"), "");
            co_await exchange.WriteAsync(answer);
        },
        identity_);
    const OndrelMonitor monitor = SignedIn(server.Url("/", "localhost"));
    SavePassword(monitor, Password);

    const OndrelCheck check = Check(monitor);

    EXPECT_TRUE(check.Up) << check.Summary;
    EXPECT_EQ(Authorizations(server), (std::vector<std::optional<std::string>>{Basic("bob", Password)}));
    EXPECT_EQ(Authorizations(target), (std::vector<std::optional<std::string>>{std::nullopt}));
}

INSTANTIATE_TEST_SUITE_P(Targets, UrlProbeSignInRedirectTest,
                         ::testing::Values(RedirectTargetCase{"HttpsOnAnotherPort", true},
                                           RedirectTargetCase{"PlainHttp", false}),
                         [](const ::testing::TestParamInfo<RedirectTargetCase>& param) {
                             return std::string(param.param.Name);
                         });

TEST_F(UrlProbeSignInTest, APasswordNeverAppearsInTheResult) {
    TestHttpServer server(
        [](ServerExchange& exchange) -> awaitable<void> {
            if (exchange.Request().Target == "/start") {
                const std::string answer = testing::AnswerWith(302, "Found", "Location", "/done?password=" + Password.substr(0, 6), "");
                co_await exchange.WriteAsync(answer);
            } else {
                co_await exchange.WriteAsync(Answer(503, "Unavailable", "down"));
            }
        },
        identity_);
    OndrelMonitor monitor = SignedIn(server.Url("/start", "localhost"));
    monitor.Address = "https://bob:" + Password.substr(0, 6) + "@" + monitor.Address.substr(8);
    SavePassword(monitor, Password);

    const OndrelCheck check = Check(monitor);

    EXPECT_FALSE(check.Up);
    EXPECT_EQ(AllText(check).find(Password.substr(0, 6)), std::string::npos) << AllText(check);
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(Authorizations(server).front(), Basic("bob", Password));
}

}  // namespace
}  // namespace wrenhold::ondrel
