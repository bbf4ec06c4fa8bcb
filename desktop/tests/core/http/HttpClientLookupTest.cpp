#include "core/http/HttpClient.h"
#include "core/http/HttpException.h"
#include "core/runtime/CancelSource.h"

#include "core/http/HttpTesting.h"
#include "core/http/TestHttpServer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

// These tests make the system resolver wait for an answer that never comes. They run only through
// desktop/tests/peers/private-resolver, where the resolver's one DNS server is the test's own on
// 127.0.0.1, so that no lookup ever leaves the machine.
namespace wrenhold::core::http {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using boost::asio::ip::udp;
using testing::Answer;
using testing::FetchAsync;
using testing::Fetched;
using testing::Get;
using testing::ServerExchange;
using testing::Since;
using testing::Spawn;
using testing::StatusAsync;
using testing::TestHttpServer;

// How soon a request must end, or another go on, once a hanging lookup is given up: room for a busy
// machine, and still well under the 5 s after which the private resolver gives the lookup up itself.
constexpr auto Prompt = 2s;
// A name no hosts file knows, so that the resolver asks the DNS server.
constexpr const char* UnansweredUrl = "http://unanswered.wrenhold.test/";

// A DNS server on 127.0.0.1:53 that takes every query and answers none.
class SilentDnsServer {
public:
    SilentDnsServer() {
        Receive();
        thread_ = std::thread([this] { io_.run(); });
    }
    SilentDnsServer(const SilentDnsServer&) = delete;
    SilentDnsServer& operator=(const SilentDnsServer&) = delete;
    ~SilentDnsServer() {
        io_.stop();
        thread_.join();
    }

    [[nodiscard]] bool WaitForQuery(std::chrono::milliseconds limit) { return queried_.WaitFor(limit); }

private:
    void Receive() {
        socket_.async_receive_from(boost::asio::buffer(query_), sender_, [this](boost::system::error_code error, std::size_t) {
            if (!error) {
                queried_.Raise();
                Receive();
            }
        });
    }

    boost::asio::io_context io_;
    udp::socket socket_{io_, udp::endpoint(boost::asio::ip::address_v4::loopback(), 53)};
    std::array<char, 512> query_{};
    udp::endpoint sender_;
    testing::Signal queried_;
    std::thread thread_;
};

awaitable<void> Hello(ServerExchange& exchange) { co_await exchange.WriteAsync(Answer(200, "OK", "hello")); }

class HttpClientLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("WRENHOLD_PRIVATE_RESOLVER") == nullptr) {
            GTEST_SKIP() << "Run through desktop/tests/peers/private-resolver, which keeps the name lookups on loopback.";
        }
        dns_ = std::make_unique<SilentDnsServer>();
    }

    // Starts a request whose name lookup hangs, and waits until the lookup is under way.
    std::future<int> StartHangingLookup(HttpClient& client, const CancelToken& token) {
        std::future<int> future = Spawn(runtime_, StatusAsync(client.SendAsync(Get(UnansweredUrl), token)));
        EXPECT_TRUE(dns_->WaitForQuery(5s));
        return future;
    }

    std::unique_ptr<SilentDnsServer> dns_;
    TestHttpServer server_{Hello};
    Runtime runtime_;
};

TEST_F(HttpClientLookupTest, CancellingARequestDuringItsLookupHoldsUpNoOtherRequest) {
    HttpClient client;
    CancelSource caller;
    std::future<int> hanging = StartHangingLookup(client, caller.Token());
    const auto start = std::chrono::steady_clock::now();
    caller.Cancel();
    std::future<Fetched> other = Spawn(runtime_, FetchAsync(client, Get(server_.Url("/"))));
    testing::ExpectCanceledBy(hanging, caller.Token());
    EXPECT_LT(Since(start), Prompt);
    ASSERT_EQ(other.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(other.get().Body.Bytes, "hello");
    EXPECT_LT(Since(start), Prompt);
}

TEST_F(HttpClientLookupTest, ClosingTheClientDuringALookupIsPrompt) {
    auto client = std::make_unique<HttpClient>();
    std::future<int> hanging = StartHangingLookup(*client, {});
    const auto start = std::chrono::steady_clock::now();
    client.reset();
    EXPECT_LT(Since(start), Prompt);
    EXPECT_THROW((void)hanging.get(), HttpException);
}

}  // namespace
}  // namespace wrenhold::core::http
