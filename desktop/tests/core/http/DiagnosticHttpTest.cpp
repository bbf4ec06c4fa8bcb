#include "core/http/DiagnosticHttp.h"
#include "core/http/HttpException.h"
#include "core/http/HttpTimeoutException.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"

#include "core/http/CloudTesting.h"
#include "core/http/HttpTesting.h"
#include "core/http/TestHttpServer.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::core::http {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using testing::Answer;
using testing::AnyAnswer;
using testing::ClosedPort;
using testing::EntriesOf;
using testing::ServerExchange;
using testing::Signal;
using testing::Spawn;
using testing::TestHttpServer;

TEST(DiagnosticHttpWhereTest, ShowsHostAndPathOfAnAbsoluteAddressAndCutsARelativeOneAtItsQuery) {
    const struct {
        const char* Address;
        const char* Logged;
    } cases[] = {
        {"https://management.azure.com/subscriptions/s1/resourceGroups/g1?api-version=2022-03-01&sig=abc",
         "management.azure.com/subscriptions/s1/resourceGroups/g1"},
        {"https://ann:pass@Example.COM:8443/a%20b/c?x=1#part", "example.com/a%20b/c"},
        {"http://127.0.0.1:5000/v1/messages", "127.0.0.1/v1/messages"},
        {"http://[::1]:8080/x?y=2", "[::1]/x"},
        {"https://example.com", "example.com/"},
        {"https://example.com?code=123", "example.com/"},
        {"https://example.com/#only-a-fragment", "example.com/"},
        {"/subscriptions/s1?api-version=1&token=abc", "/subscriptions/s1"},
        {"relative/path?key=1?more", "relative/path"},
        {"no query at all", "no query at all"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        EXPECT_EQ(DiagnosticHttp::Where(c.Address), c.Logged);
    }
}

// "/silent" never answers; every other path is answered with the status its first segment names
// ("/404/..."), or 200, and a body naming the path.
awaitable<void> ByPath(ServerExchange& exchange) {
    const std::string& target = exchange.Request().Target;
    if (target.starts_with("/silent")) {
        co_await exchange.WaitForCloseAsync();
        co_return;
    }
    const std::string first = target.substr(1, target.find_first_of("/?", 1) - 1);
    const int status = first == "404" ? 404 : first == "500" ? 500 : 200;
    co_await exchange.WriteAsync(Answer(status, status == 200 ? "OK" : "Not OK", "body of " + target));
}

class DiagnosticHttpTest : public diagnostics::testing::LogOnTest {
protected:
    std::vector<std::string> AzureLines() const { return EntriesOf(log_, "Azure"); }

    Runtime runtime_;
    TestHttpServer server_{ByPath};
    TimedHttpClient client_{std::make_shared<HttpClient>(), 0ms};
};

TEST_F(DiagnosticHttpTest, LogsMethodAddressStatusAndTimeOfEveryAnswerAndHandsItBack) {
    const struct {
        const char* Method;
        const char* Target;
        int Status;
        const char* Logged;
    } cases[] = {
        {"GET", "/ok/resource?api-version=2022-01-01&sig=secret-sig", 200, "GET 127.0.0.1/ok/resource 200 in [0-9]+ ms"},
        {"PUT", "/404/missing?code=abc", 404, "PUT 127.0.0.1/404/missing 404 in [0-9]+ ms"},
        {"POST", "/500/broken", 500, "POST 127.0.0.1/500/broken 500 in [0-9]+ ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Target);
        HttpRequest request;
        request.Method = c.Method;
        request.Url = server_.Url(c.Target);
        const FullResponse response = runtime_.RunSync(DiagnosticHttp::SendAsync(client_, request, AnyAnswer, {}));
        EXPECT_EQ(response.StatusCode(), c.Status);
        EXPECT_EQ(response.Body, std::string("body of ") + c.Target);
        EXPECT_THAT(AzureLines().back(), MatchesRegex(c.Logged));
    }
    EXPECT_EQ(AzureLines().size(), std::size(cases));
}

TEST_F(DiagnosticHttpTest, AFailedRequestIsLoggedWithItsTimeAndFailsTheSameWay) {
    const std::uint16_t closed = ClosedPort();
    const struct {
        const char* Name;
        std::string Url;
        std::chrono::milliseconds Timeout;
        std::size_t MaxBody;
        std::string Message;
        bool TimedOut;
        const char* Logged;
    } cases[] = {
        {"refused", fmt::format("http://127.0.0.1:{}/x?token=abc", closed), 0ms, AnyAnswer,
         fmt::format("Could not connect to 127.0.0.1:{}: connection refused.", closed), false,
         "DELETE 127.0.0.1/x after [0-9]+ ms failed: wrenhold::core::http::HttpException: Could not connect to .*"},
        {"time limit", server_.Url("/silent?sig=abc"), 200ms, AnyAnswer,
         "127.0.0.1 did not answer within 0.2 seconds. Check the connection, then try again.", true,
         "DELETE 127.0.0.1/silent after [0-9]+ ms failed: wrenhold::core::http::HttpTimeoutException: 127.0.0.1 did not "
         "answer within 0.2 seconds\\..*"},
        // "body of /ok?sig=abc" is 19 bytes.
        {"an answer beyond the bound", server_.Url("/ok?sig=abc"), 0ms, 18,
         "127.0.0.1 sent an answer larger than 18 bytes, more than this request ever takes. Check the address it is reached "
         "at.",
         false,
         "DELETE 127.0.0.1/ok after [0-9]+ ms failed: wrenhold::core::http::HttpAnswerTooLargeException: 127.0.0.1 sent an "
         "answer larger than 18 bytes.*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TimedHttpClient client(std::make_shared<HttpClient>(), c.Timeout);
        HttpRequest request;
        request.Method = "DELETE";
        request.Url = c.Url;
        const auto start = std::chrono::steady_clock::now();
        try {
            (void)runtime_.RunSync(DiagnosticHttp::SendAsync(client, request, c.MaxBody, {}));
            ADD_FAILURE() << "no exception";
        } catch (const HttpException& e) {
            EXPECT_EQ(e.what(), c.Message);
            EXPECT_EQ(dynamic_cast<const HttpTimeoutException*>(&e) != nullptr, c.TimedOut);
        }
        if (c.TimedOut) {
            EXPECT_GE(testing::Since(start), c.Timeout);
        }
        EXPECT_THAT(AzureLines().back(), MatchesRegex(c.Logged));
    }
}

TEST_F(DiagnosticHttpTest, TheCallersOwnCancellationPassesOnWithoutALine) {
    const struct {
        const char* Name;
        std::chrono::milliseconds Timeout;
    } cases[] = {{"no time limit", 0ms}, {"a time limit not yet reached", 10s}};
    int requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TimedHttpClient client(std::make_shared<HttpClient>(), c.Timeout);
        CancelSource caller;
        HttpRequest request;
        request.Url = server_.Url("/silent");
        std::future<FullResponse> future = Spawn(runtime_, DiagnosticHttp::SendAsync(client, request, AnyAnswer, caller.Token()));
        ASSERT_TRUE(server_.WaitForRequest(static_cast<std::size_t>(++requests), 5s));
        caller.Cancel();
        http::testing::ExpectCanceledBy(future, caller.Token());
    }
    EXPECT_THAT(AzureLines(), ElementsAre());
}

TEST_F(DiagnosticHttpTest, AnAnswerIsHandedBackWhileTheLogIsOff) {
    diagnostics::DiagnosticLog::TurnOff();
    HttpRequest request;
    request.Url = server_.Url("/ok");
    const FullResponse response = runtime_.RunSync(DiagnosticHttp::SendAsync(client_, request, AnyAnswer, {}));
    EXPECT_EQ(response.Body, "body of /ok");
    EXPECT_THAT(AzureLines(), ElementsAre());
}

TEST_F(DiagnosticHttpTest, AStreamedAnswerIsHandedBackAndLoggedOnceItsHeadersHaveArrived) {
    Signal bodyMayEnd;
    std::atomic<bool> lastWaited = false;
    TestHttpServer server([&bodyMayEnd, &lastWaited](ServerExchange& exchange) -> awaitable<void> {
        co_await exchange.WriteAsync("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nfirst\r\n");
        lastWaited = co_await exchange.WaitForAsync(bodyMayEnd, 20s);
        co_await exchange.WriteAsync("4\r\nlast\r\n0\r\n\r\n");
    });
    HttpClient client;
    HttpRequest request;
    request.Method = "POST";
    request.Url = server.Url("/v1/messages?key=abc");
    const RequestTimeLimit limit({}, 10s, "127.0.0.1");
    HttpResponse response = runtime_.RunSync(DiagnosticHttp::SendStreamingAsync(client, request, limit));
    EXPECT_THAT(AzureLines(), ElementsAre(MatchesRegex("POST 127.0.0.1/v1/messages 200 in [0-9]+ ms")));
    EXPECT_EQ(runtime_.RunSync(response.ReadChunkAsync(limit.Token())), "first");
    bodyMayEnd.Raise();
    EXPECT_EQ(runtime_.RunSync(response.ReadChunkAsync(limit.Token())), "last");
    EXPECT_TRUE(lastWaited) << "the answer was handed back only with its last chunk";
}

TEST_F(DiagnosticHttpTest, AStreamedRequestThatFailsOrRunsOutOfTimeIsLoggedAndFailsTheSameWay) {
    const std::uint16_t closed = ClosedPort();
    const struct {
        const char* Name;
        std::string Url;
        std::chrono::milliseconds Timeout;
        std::string Message;
        const char* Logged;
    } cases[] = {
        {"refused", fmt::format("http://127.0.0.1:{}/x?token=abc", closed), 10s,
         fmt::format("Could not connect to 127.0.0.1:{}: connection refused.", closed),
         "POST 127.0.0.1/x after [0-9]+ ms failed: wrenhold::core::http::HttpException: Could not connect to .*"},
        {"time limit", server_.Url("/silent?sig=abc"), 200ms,
         "127.0.0.1 did not answer within 0.2 seconds. Check the connection, then try again.",
         "POST 127.0.0.1/silent after [0-9]+ ms failed: wrenhold::core::http::HttpTimeoutException: 127.0.0.1 did not "
         "answer within 0.2 seconds\\..*"},
    };
    HttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        HttpRequest request;
        request.Method = "POST";
        request.Url = c.Url;
        const RequestTimeLimit limit({}, c.Timeout, "127.0.0.1");
        try {
            (void)runtime_.RunSync(DiagnosticHttp::SendStreamingAsync(client, request, limit));
            ADD_FAILURE() << "no exception";
        } catch (const HttpException& e) {
            EXPECT_EQ(e.what(), c.Message);
        }
        EXPECT_THAT(AzureLines().back(), MatchesRegex(c.Logged));
    }
}

}  // namespace
}  // namespace wrenhold::core::http
