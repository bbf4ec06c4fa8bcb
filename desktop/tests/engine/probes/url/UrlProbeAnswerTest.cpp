#include "engine/probes/ProberTesting.h"

#include "core/http/TestHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using core::http::testing::Answer;
using core::http::testing::ServerExchange;
using core::http::testing::TestHttpServer;

class UrlProbeAnswerTest : public testing::ProberTest {};

// Answers each path as the test says: "/go/N" redirects with status N to "/end", "/end" answers
// 200, "/loop" redirects to itself.
awaitable<void> Redirects(ServerExchange& exchange) {
    const std::string& target = exchange.Request().Target;
    if (target.rfind("/go/", 0) == 0) {
        const int status = std::stoi(target.substr(4));
        const std::string answer = testing::AnswerWith(status, "Moved", "Location", "/end", "");
        co_await exchange.WriteAsync(answer);
    } else if (target == "/loop") {
        const std::string answer = testing::AnswerWith(302, "Found", "Location", "/loop", "");
        co_await exchange.WriteAsync(answer);
    } else {
        const std::string answer = testing::AnswerWith(200, "OK", "Content-Type", "text/plain; charset=utf-8", "the end");
        co_await exchange.WriteAsync(answer);
    }
}

TEST_F(UrlProbeAnswerTest, AnAnswerOfTwoHundredIsUpWithItsStatusAndContentType) {
    TestHttpServer server(Redirects);

    const OndrelCheck check = Check(Url(server.Url("/end")));

    EXPECT_TRUE(check.Up);
    EXPECT_EQ(check.State, monitor::HealthState::Ok);
    ASSERT_TRUE(check.ResponseMs);
    EXPECT_EQ(check.Summary, "Answered 200 in " + OndrelCheck::Milliseconds(*check.ResponseMs) + ".");
    EXPECT_EQ(Detail(check, "Status"), "200 OK");
    EXPECT_EQ(Detail(check, "Content type"), "text/plain; charset=utf-8");
    EXPECT_FALSE(Detail(check, "Redirected to"));
    EXPECT_FALSE(Detail(check, "Certificate expires"));
    EXPECT_FALSE(check.DaysLeft);
    const std::vector<core::http::testing::ServerRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Headers.Get("User-Agent"), "Wrenhold-Ondrel/1.0");
    EXPECT_EQ(requests[0].Headers.Get("Accept"), "*/*");
    EXPECT_FALSE(requests[0].Headers.Get("Authorization"));
}

TEST_F(UrlProbeAnswerTest, AStatusWithoutAReasonPhraseIsShownAlone) {
    TestHttpServer server([](ServerExchange& exchange) -> awaitable<void> {
        co_await exchange.WriteAsync("HTTP/1.1 204 \r\nContent-Length: 0\r\n\r\n");
    });

    const OndrelCheck check = Check(Url(server.Url("/")));

    EXPECT_TRUE(check.Up);
    EXPECT_EQ(Detail(check, "Status"), "204");
    EXPECT_FALSE(Detail(check, "Content type"));
}

struct RedirectCase {
    const char* Name;
    std::string Method;
    int Status;
    std::string MethodAfter;
};

// Test names show the case's name.
void PrintTo(const RedirectCase& c, std::ostream* out) { *out << c.Name; }

class UrlProbeRedirectTest : public testing::ProberTest, public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(UrlProbeRedirectTest, FollowsTheRedirectWithTheMethodItsStatusAsksFor) {
    const RedirectCase& c = GetParam();
    TestHttpServer server(Redirects);
    OndrelMonitor monitor = Url(server.Url("/go/" + std::to_string(c.Status)));
    monitor.Method = c.Method;

    const OndrelCheck check = Check(monitor);

    EXPECT_TRUE(check.Up) << check.Summary;
    EXPECT_EQ(Detail(check, "Redirected to"), server.Url("/end"));
    const std::vector<core::http::testing::ServerRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Method, c.Method);
    EXPECT_EQ(requests[1].Method, c.MethodAfter);
    EXPECT_EQ(requests[1].Target, "/end");
    EXPECT_TRUE(requests[0].Body.empty());
}

INSTANTIATE_TEST_SUITE_P(Statuses, UrlProbeRedirectTest,
                         ::testing::Values(RedirectCase{"PostAfter301", "POST", 301, "GET"},
                                           RedirectCase{"PostAfter302", "POST", 302, "GET"},
                                           RedirectCase{"HeadAfter302", "HEAD", 302, "HEAD"},
                                           RedirectCase{"HeadAfter303", "HEAD", 303, "GET"},
                                           RedirectCase{"PostAfter307", "POST", 307, "POST"},
                                           RedirectCase{"PostAfter308", "POST", 308, "POST"},
                                           RedirectCase{"GetAfter301", "GET", 301, "GET"}),
                         [](const ::testing::TestParamInfo<RedirectCase>& param) {
                             return std::string(param.param.Name);
                         });

TEST_F(UrlProbeAnswerTest, AnAbsoluteLocationToAnotherPortIsFollowed) {
    TestHttpServer target(Redirects);
    TestHttpServer server([&target](ServerExchange& exchange) -> awaitable<void> {
        const std::string answer = testing::AnswerWith(301, "Moved", "Location", target.Url("/end"), "");
        co_await exchange.WriteAsync(answer);
    });

    const OndrelCheck check = Check(Url(server.Url("/start")));

    EXPECT_TRUE(check.Up);
    EXPECT_EQ(Detail(check, "Redirected to"), target.Url("/end"));
    EXPECT_EQ(target.Requests().size(), 1u);
}

TEST_F(UrlProbeAnswerTest, ARelativeLocationResolvesAgainstTheAddressThatGaveIt) {
    TestHttpServer server([](ServerExchange& exchange) -> awaitable<void> {
        const std::string& target = exchange.Request().Target;
        if (target == "/a/b/start") {
            const std::string answer = testing::AnswerWith(302, "Found", "Location", "../c/next?x=1", "");
            co_await exchange.WriteAsync(answer);
        } else if (target == "/a/c/next?x=1") {
            const std::string answer = testing::AnswerWith(302, "Found", "Location", "last", "");
            co_await exchange.WriteAsync(answer);
        } else {
            co_await exchange.WriteAsync(Answer(target == "/a/c/last" ? 200 : 404, "Here", "done"));
        }
    });

    const OndrelCheck check = Check(Url(server.Url("/a/b/start")));

    EXPECT_TRUE(check.Up) << check.Summary;
    EXPECT_EQ(Detail(check, "Redirected to"), server.Url("/a/c/last"));
}

TEST_F(UrlProbeAnswerTest, WithoutFollowingRedirectsARedirectIsAnAnswer) {
    TestHttpServer server(Redirects);
    OndrelMonitor monitor = Url(server.Url("/go/302"));
    monitor.FollowRedirects = false;

    const OndrelCheck check = Check(monitor);

    EXPECT_TRUE(check.Up);
    EXPECT_EQ(check.Summary.rfind("Answered 302 in ", 0), 0u) << check.Summary;
    EXPECT_FALSE(Detail(check, "Redirected to"));
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(UrlProbeAnswerTest, ARedirectLoopStopsAfterTenRedirectsAndIsDown) {
    TestHttpServer server(Redirects);

    const OndrelCheck check = Check(Url(server.Url("/loop")));

    EXPECT_FALSE(check.Up);
    EXPECT_FALSE(check.Failed());
    EXPECT_EQ(check.Summary.rfind("Answered 302 in ", 0), 0u) << check.Summary;
    EXPECT_EQ(check.Summary.substr(check.Summary.size() - 10), ", not 2xx.");
    EXPECT_EQ(server.Requests().size(), 11u);
}

struct RefusedRedirectCase {
    const char* Name;
    const char* Location;
    const char* Words;
};

// Test names show the case's name.
void PrintTo(const RefusedRedirectCase& c, std::ostream* out) { *out << c.Name; }

class UrlProbeRefusedRedirectTest : public testing::ProberTest,
                                    public ::testing::WithParamInterface<RefusedRedirectCase> {};

TEST_P(UrlProbeRefusedRedirectTest, ARedirectThatCannotBeFollowedIsDownAndSaysWhy) {
    const RefusedRedirectCase& c = GetParam();
    TestHttpServer server([&c](ServerExchange& exchange) -> awaitable<void> {
        const std::string answer = testing::AnswerWith(302, "Found", "Location", c.Location, "");
        co_await exchange.WriteAsync(answer);
    });

    const OndrelCheck check = Check(Url(server.Url("/")));

    EXPECT_FALSE(check.Up);
    ASSERT_TRUE(check.ResponseMs);
    EXPECT_EQ(check.Summary, "Answered 302 in " + OndrelCheck::Milliseconds(*check.ResponseMs) + ", but " + c.Words);
    EXPECT_EQ(server.Requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Locations, UrlProbeRefusedRedirectTest,
    ::testing::Values(
        RefusedRedirectCase{"Ftp", "ftp://files.test/pub",
                            "it redirects to an address that is neither http nor https, which is not followed."},
        RefusedRedirectCase{"File", "file:///etc/passwd",
                            "it redirects to an address that is neither http nor https, which is not followed."},
        RefusedRedirectCase{"Unreadable", "http://exa mple.test/", "its redirect address cannot be read."}),
    [](const ::testing::TestParamInfo<RefusedRedirectCase>& param) { return std::string(param.param.Name); });

TEST_F(UrlProbeAnswerTest, AnExpectedStatusIsTheOnlyOneAccepted) {
    TestHttpServer server([](ServerExchange& exchange) -> awaitable<void> {
        const bool missing = exchange.Request().Target == "/missing";
        co_await exchange.WriteAsync(Answer(missing ? 404 : 200, missing ? "Not Found" : "OK", "page"));
    });
    OndrelMonitor monitor = Url(server.Url("/missing"));
    monitor.Status = 404;

    EXPECT_TRUE(Check(monitor).Up);

    monitor.Address = server.Url("/here");
    const OndrelCheck check = Check(monitor);
    EXPECT_FALSE(check.Up);
    EXPECT_EQ(check.Summary.substr(check.Summary.size() - 10), ", not 404.") << check.Summary;
}

TEST_F(UrlProbeAnswerTest, AnAnswerOfUnauthorisedWithoutSignInIsDown) {
    TestHttpServer server([](ServerExchange& exchange) -> awaitable<void> {
        const std::string answer = testing::AnswerWith(401, "Unauthorized", "WWW-Authenticate", "Basic realm=\"shop\"", "");
        co_await exchange.WriteAsync(answer);
    });

    const OndrelCheck check = Check(Url(server.Url("/")));

    EXPECT_FALSE(check.Up);
    EXPECT_EQ(check.State, monitor::HealthState::Critical);
    ASSERT_TRUE(check.ResponseMs);
    EXPECT_EQ(check.Summary, "Answered 401 in " + OndrelCheck::Milliseconds(*check.ResponseMs) + ", not 2xx.");
    EXPECT_EQ(Detail(check, "Status"), "401 Unauthorized");
}

TEST_F(UrlProbeAnswerTest, AClosedPortCannotBeReached) {
    std::string address;
    {
        TestHttpServer gone(Redirects);
        address = gone.Url("/");
    }

    const OndrelCheck check = Check(Url(address));

    EXPECT_FALSE(check.Up);
    EXPECT_FALSE(check.Failed());
    EXPECT_EQ(check.Summary.rfind("Could not be reached. ", 0), 0u) << check.Summary;
    EXPECT_EQ("Could not be reached. " + check.Error.value_or(""), check.Summary);
    EXPECT_FALSE(check.ResponseMs);
}

}  // namespace
}  // namespace wrenhold::ondrel
