#include "core/http/HttpClient.h"
#include "core/http/HttpException.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"

#include "core/http/HttpTesting.h"
#include "core/http/TestHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace wrenhold::core::http {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using testing::Answer;
using testing::FetchAsync;
using testing::Get;
using testing::ServerExchange;
using testing::Since;
using testing::Spawn;
using testing::StatusAsync;
using testing::TestHttpServer;

// How soon a cancelled request must end: room for a busy machine. The server never answers the
// requests cancelled here, so a request that ignored its cancellation would not end at all.
constexpr auto Prompt = 3s;

// "/silent" never answers; "/stall" sends its headers and the start of its body, then nothing more;
// everything else is answered at once. Stalled requests wait for the client to end the connection.
awaitable<void> Stalling(ServerExchange& exchange) {
    const std::string& target = exchange.Request().Target;
    if (target == "/stall") {
        co_await exchange.WriteAsync("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nthe start");
    }
    if (target == "/silent" || target == "/stall") {
        co_await exchange.WaitForCloseAsync();
        co_return;
    }
    co_await exchange.WriteAsync(Answer(200, "OK", "fine"));
}

class HttpClientCancelTest : public ::testing::Test {
protected:
    // Waits for the future to fail with OperationCanceledException carrying the token, promptly.
    template <typename T>
    void ExpectCanceledPromptly(std::future<T>& future, CancelSource& source) {
        const auto start = std::chrono::steady_clock::now();
        source.Cancel();
        try {
            (void)future.get();
            ADD_FAILURE() << "no exception";
        } catch (const OperationCanceledException& e) {
            EXPECT_TRUE(e.Token() == source.Token());
        }
        EXPECT_LT(Since(start), Prompt);
    }

    Runtime runtime_;
    TestHttpServer server_{Stalling};
    HttpClient client_;
};

TEST_F(HttpClientCancelTest, ARequestWithoutAnswerEndsPromptlyAndLetsItsConnectionGo) {
    CancelSource source;
    std::future<int> future = Spawn(runtime_, StatusAsync(client_.SendAsync(Get(server_.Url("/silent")), source.Token())));
    ASSERT_TRUE(server_.WaitForRequest(1, 5s));
    ExpectCanceledPromptly(future, source);
    EXPECT_TRUE(server_.WaitForClientCloses(1, 2s));
    // The client goes on working, over a new connection.
    EXPECT_EQ(runtime_.RunSync(FetchAsync(client_, Get(server_.Url("/fine")))).Body.Bytes, "fine");
    EXPECT_EQ(server_.Accepts(), 2);
}

TEST_F(HttpClientCancelTest, ABodyThatStallsEndsPromptlyWhicheverWayItIsRead) {
    const struct {
        const char* Name;
        bool Whole;
    } cases[] = {{"whole body", true}, {"chunk by chunk", false}};
    int closes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        HttpResponse response = runtime_.RunSync(client_.SendAsync(Get(server_.Url("/stall")), {}));
        CancelSource source;
        if (c.Whole) {
            std::future<HttpBody> future = Spawn(runtime_, response.ReadBodyAsync(HttpResponse::NoLimit, source.Token()));
            EXPECT_EQ(future.wait_for(100ms), std::future_status::timeout);
            ExpectCanceledPromptly(future, source);
        } else {
            EXPECT_EQ(runtime_.RunSync(response.ReadChunkAsync({})), "the start");
            std::future<std::optional<std::string>> future = Spawn(runtime_, response.ReadChunkAsync(source.Token()));
            EXPECT_EQ(future.wait_for(100ms), std::future_status::timeout);
            ExpectCanceledPromptly(future, source);
        }
        EXPECT_TRUE(server_.WaitForClientCloses(++closes, 2s));
    }
}

TEST_F(HttpClientCancelTest, AnAlreadyCanceledTokenSendsNothing) {
    CancelSource source;
    source.Cancel();
    EXPECT_THROW((void)runtime_.RunSync(client_.SendAsync(Get(server_.Url("/fine")), source.Token())),
                 OperationCanceledException);
    EXPECT_FALSE(server_.WaitForRequest(1, 200ms));
    EXPECT_EQ(server_.Accepts(), 0);
}

TEST_F(HttpClientCancelTest, ATimeLimitEndsTheRequestWhileTheCallerHasNotCanceled) {
    CancelSource caller;
    CancelSource limit{caller.Token()};
    std::atomic<std::chrono::steady_clock::rep> firedAt{0};
    const CancelRegistration fired =
        limit.Token().Register([&] { firedAt = std::chrono::steady_clock::now().time_since_epoch().count(); });
    limit.CancelAfter(150ms);
    try {
        (void)runtime_.RunSync(client_.SendAsync(Get(server_.Url("/silent")), limit.Token()));
        ADD_FAILURE() << "no exception";
    } catch (const OperationCanceledException& e) {
        EXPECT_TRUE(e.Token() == limit.Token());
        EXPECT_FALSE(caller.IsCancellationRequested());
    }
    ASSERT_NE(firedAt, 0);
    EXPECT_LT(Since(std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(firedAt))), Prompt);
}

TEST_F(HttpClientCancelTest, DroppingAResponseBeforeItsBodyEndsClosesTheConnection) {
    {
        const HttpResponse response = runtime_.RunSync(client_.SendAsync(Get(server_.Url("/stall")), {}));
        EXPECT_EQ(response.StatusCode(), 200);
    }
    EXPECT_TRUE(server_.WaitForClientCloses(1, 2s));
    EXPECT_EQ(runtime_.RunSync(FetchAsync(client_, Get(server_.Url("/fine")))).Body.Bytes, "fine");
    EXPECT_EQ(server_.Accepts(), 2);
}

TEST_F(HttpClientCancelTest, ClosingTheClientEndsItsRequests) {
    auto client = std::make_unique<HttpClient>();
    std::future<int> future = Spawn(runtime_, StatusAsync(client->SendAsync(Get(server_.Url("/silent")), {})));
    ASSERT_TRUE(server_.WaitForRequest(1, 5s));
    client.reset();
    try {
        (void)future.get();
        ADD_FAILURE() << "no exception";
    } catch (const HttpException& e) {
        EXPECT_STREQ(e.what(), "The request could not finish because its HTTP client was closed.");
    }
    EXPECT_TRUE(server_.WaitForClientCloses(1, 2s));
}

}  // namespace
}  // namespace wrenhold::core::http
