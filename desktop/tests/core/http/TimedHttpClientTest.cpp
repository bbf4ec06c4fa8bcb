#include "core/http/HttpAnswerTooLargeException.h"
#include "core/http/HttpTimeoutException.h"
#include "core/http/TimedHttpClient.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"

#include "core/http/HttpTesting.h"
#include "core/http/TestHttpServer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wrenhold::core::http {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using testing::Answer;
using testing::ServerExchange;
using testing::Since;
using testing::Spawn;
using testing::TestHttpServer;

TEST(HttpTimeoutExceptionTest, NamesTheHostAndTheLimitInWords) {
    const struct {
        const char* Host;
        std::chrono::milliseconds Limit;
        const char* Message;
    } cases[] = {
        {"graph.microsoft.com", 20s, "graph.microsoft.com did not answer within 20 seconds. Check the connection, then try again."},
        {"example.org", 1s, "example.org did not answer within 1 second. Check the connection, then try again."},
        {"[::1]", 250ms, "[::1] did not answer within 0.25 seconds. Check the connection, then try again."},
        {"", 100s, "The server did not answer within 100 seconds. Check the connection, then try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        const HttpTimeoutException e(c.Host, c.Limit);
        EXPECT_EQ(e.what(), std::string(c.Message));
        EXPECT_EQ(e.Limit(), c.Limit);
        EXPECT_EQ(e.CurlCode(), 28);  // CURLE_OPERATION_TIMEDOUT
    }
}

TEST(HttpAnswerTooLargeExceptionTest, NamesTheHostAndTheBoundInWords) {
    const struct {
        const char* Host;
        std::size_t Limit;
        const char* Message;
    } cases[] = {
        {"management.azure.com", 16 * 1024 * 1024,
         "management.azure.com sent an answer larger than 16 MB, more than this request ever takes. Check the address it is "
         "reached at."},
        {"example.org", 64 * 1024,
         "example.org sent an answer larger than 64 KB, more than this request ever takes. Check the address it is reached at."},
        {"[::1]", 1000,
         "[::1] sent an answer larger than 1000 bytes, more than this request ever takes. Check the address it is reached at."},
        {"", 1, "The server sent an answer larger than 1 byte, more than this request ever takes. Check the address it is reached at."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        const HttpAnswerTooLargeException e(c.Host, c.Limit);
        EXPECT_EQ(e.what(), std::string(c.Message));
        EXPECT_EQ(e.Limit(), c.Limit);
        EXPECT_EQ(e.CurlCode(), 63);  // CURLE_FILESIZE_EXCEEDED
    }
}

std::string Chunk(std::string_view bytes) { return fmt::format("{:x}\r\n{}\r\n", bytes.size(), bytes); }

// "/silent" never answers; "/stall" sends its headers and the start of a longer body, then nothing;
// "/slow" answers after 300 ms; "/sized/N" answers with N bytes and their length, "/chunked/N" with
// N bytes in chunks, and "/endless" with chunks until the client goes; everything else at once.
awaitable<void> Timing(ServerExchange& exchange) {
    const std::string& target = exchange.Request().Target;
    if (target.starts_with("/sized/")) {
        co_await exchange.WriteAsync(Answer(200, "OK", testing::Pattern(std::stoul(target.substr(7)))));
        co_return;
    }
    if (target.starts_with("/chunked/") || target == "/endless") {
        co_await exchange.WriteAsync("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        if (target == "/endless") {
            for (;;) co_await exchange.WriteAsync(Chunk(testing::Pattern(16 * 1024)));
        }
        const std::string body = testing::Pattern(std::stoul(target.substr(9)));
        for (std::size_t at = 0; at < body.size(); at += 300) co_await exchange.WriteAsync(Chunk(body.substr(at, 300)));
        co_await exchange.WriteAsync("0\r\n\r\n");
        co_return;
    }
    if (target == "/stall") co_await exchange.WriteAsync("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nthe start");
    if (target == "/silent" || target == "/stall") {
        co_await exchange.WaitForCloseAsync();
        co_return;
    }
    if (target == "/slow") co_await exchange.SleepAsync(300ms);
    co_await exchange.WriteAsync(Answer(200, "OK", "done"));
}

class TimedHttpClientTest : public ::testing::Test {
protected:
    Runtime runtime_;
    TestHttpServer server_{Timing};
};

TEST_F(TimedHttpClientTest, TheLimitCoversTheWholeRequestBodyIncluded) {
    const struct {
        const char* Target;
        std::chrono::milliseconds Limit;
        bool TimesOut;
    } cases[] = {
        {"/silent", 200ms, true},
        {"/stall", 200ms, true},
        {"/slow", 100ms, true},
        {"/slow", 5s, false},
        {"/slow", 0ms, false},  // no limit
        {"/now", 200ms, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Target) + " within " + std::to_string(c.Limit.count()) + " ms");
        const TimedHttpClient client(std::make_shared<HttpClient>(), c.Limit);
        const auto start = std::chrono::steady_clock::now();
        try {
            const FullResponse response = runtime_.RunSync(client.SendAsync(testing::Get(server_.Url(c.Target)), testing::AnyAnswer, {}));
            EXPECT_FALSE(c.TimesOut);
            EXPECT_EQ(response.Body, "done");
        } catch (const HttpTimeoutException& e) {
            EXPECT_TRUE(c.TimesOut);
            EXPECT_EQ(e.Limit(), c.Limit);
            EXPECT_GE(Since(start), c.Limit);
            EXPECT_LT(Since(start), c.Limit + 1s);
        }
    }
}

TEST_F(TimedHttpClientTest, ABodyLongerThanItsBoundFailsAndIsNotReadFurther) {
    const struct {
        const char* Kind;  // "sized", "chunked" or "endless"
        std::size_t Length;
        std::size_t Bound;
        bool TooLarge;
    } cases[] = {
        {"sized", 1000, 1000, false},
        {"sized", 1001, 1000, true},
        {"sized", 999, 1000, false},
        {"chunked", 1000, 1000, false},
        {"chunked", 1001, 1000, true},
        {"sized", 0, 0, false},
        {"sized", 1, 0, true},
        {"endless", 0, 256 * 1024, true},
    };
    const TimedHttpClient client(std::make_shared<HttpClient>(), 10s);
    for (const auto& c : cases) {
        const std::string target = c.Kind == std::string_view("endless") ? "/endless" : fmt::format("/{}/{}", c.Kind, c.Length);
        SCOPED_TRACE(fmt::format("{} read up to {} bytes", target, c.Bound));
        const auto start = std::chrono::steady_clock::now();
        try {
            const FullResponse response = runtime_.RunSync(client.SendAsync(testing::Get(server_.Url(target)), c.Bound, {}));
            EXPECT_FALSE(c.TooLarge);
            EXPECT_EQ(response.Body, testing::Pattern(c.Length));
        } catch (const HttpAnswerTooLargeException& e) {
            EXPECT_TRUE(c.TooLarge);
            EXPECT_EQ(e.Limit(), c.Bound);
            EXPECT_TRUE(std::string(e.what()).starts_with("127.0.0.1 sent an answer larger than ")) << e.what();
        }
        EXPECT_LT(Since(start), 5s);
    }
}

TEST_F(TimedHttpClientTest, TheCallersCancellationIsNoTimeout) {
    const TimedHttpClient client(std::make_shared<HttpClient>(), 10s);
    CancelSource caller;
    std::future<FullResponse> future = Spawn(runtime_, client.SendAsync(testing::Get(server_.Url("/silent")), testing::AnyAnswer, caller.Token()));
    ASSERT_TRUE(server_.WaitForRequest(1, 5s));
    caller.Cancel();
    http::testing::ExpectCanceledBy(future, caller.Token());
}

TEST_F(TimedHttpClientTest, NeedsAClient) {
    EXPECT_THROW(TimedHttpClient(nullptr, 1s), std::invalid_argument);
}

}  // namespace
}  // namespace wrenhold::core::http
