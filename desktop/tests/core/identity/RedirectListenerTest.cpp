#include "core/identity/RedirectListener.h"

#include "core/identity/AuthenticationFailed.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"

#include "core/http/HttpTesting.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/asio/write.hpp>
#pragma GCC diagnostic pop

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <system_error>
#include <thread>

namespace wrenhold::core::identity {
namespace {

using namespace std::chrono_literals;
using http::testing::FetchAsync;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using boost::asio::ip::tcp;

// Lowers this process's limit on open descriptors to the ones it holds, so that opening one more
// fails (EMFILE) until the limit is restored.
class NoSpareDescriptors {
public:
    NoSpareDescriptors() {
        if (::getrlimit(RLIMIT_NOFILE, &saved_) != 0) throw std::system_error(errno, std::generic_category());
        // The lowest free number: every number below it is taken, so a limit there leaves none free.
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (lowestFree < 0) throw std::system_error(errno, std::generic_category());
        ::close(lowestFree);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
        if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) throw std::system_error(errno, std::generic_category());
    }
    NoSpareDescriptors(const NoSpareDescriptors&) = delete;
    NoSpareDescriptors& operator=(const NoSpareDescriptors&) = delete;
    ~NoSpareDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_{};
};

class RedirectListenerTest : public ::testing::Test {
protected:
    RedirectListenerTest() : strand_(runtime_.NewStrand()), listener_(strand_) {}

    std::future<std::string> Wait(std::string state) {
        return boost::asio::co_spawn(strand_, listener_.WaitForCodeAsync(std::move(state), cancel_.Token()),
                                     boost::asio::use_future);
    }

    // The status and page of a request the browser makes.
    http::testing::Fetched Visit(const std::string& pathAndQuery, const std::string& method = "GET") {
        return VisitAt(listener_.RedirectUri(), pathAndQuery, method);
    }

    // The same, to the listener's port on one address (a host name, or an IP address as a URL writes it).
    http::testing::Fetched VisitAt(const std::string& base, const std::string& pathAndQuery,
                                   const std::string& method = "GET") {
        http::HttpRequest request;
        request.Method = method;
        request.Url = base + pathAndQuery;
        return runtime_.RunSync(FetchAsync(client_, std::move(request)));
    }

    [[nodiscard]] std::string At(const std::string& host) const {
        return "http://" + host + ":" + std::to_string(listener_.Port());
    }

    // What the listener answers to raw bytes.
    std::string SendRaw(const std::string& bytes) {
        boost::asio::io_context io;
        boost::asio::ip::tcp::socket socket(io);
        socket.connect({boost::asio::ip::address_v4::loopback(), listener_.Port()});
        boost::asio::write(socket, boost::asio::buffer(bytes));
        std::string answer;
        boost::system::error_code error;
        boost::asio::read(socket, boost::asio::dynamic_buffer(answer), error);
        return answer;
    }

    Runtime runtime_;
    boost::asio::any_io_executor strand_;
    RedirectListener listener_;
    CancelSource cancel_;
    http::HttpClient client_;
};

TEST_F(RedirectListenerTest, ListensOnTheLoopbackPortItNames) {
    EXPECT_GT(listener_.Port(), 0);
    EXPECT_EQ(listener_.RedirectUri(), "http://localhost:" + std::to_string(listener_.Port()));
}

TEST_F(RedirectListenerTest, TakesTheCodeThatComesWithItsState) {
    auto code = Wait("state-1");
    const auto page = Visit("/?code=the%2Bcode&state=state-1&session_state=x");
    EXPECT_EQ(page.Head.StatusCode, 200);
    EXPECT_THAT(page.Body.Bytes, HasSubstr("Signed in. You can close this page and return to Wrenhold."));
    EXPECT_EQ(page.Head.Headers.Get("Cache-Control"), "no-store");
    ASSERT_EQ(code.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(code.get(), "the+code");
}

TEST_F(RedirectListenerTest, AConnectionThatSendsNothingDoesNotHoldUpTheAnswer) {
    auto code = Wait("state-1");
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket silent(io);
    silent.connect({boost::asio::ip::address_v4::loopback(), listener_.Port()});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Visit("/?code=real&state=state-1").Head.StatusCode, 200);
    ASSERT_EQ(code.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(code.get(), "real");
    EXPECT_LT(http::testing::Since(start), 2s);
}

TEST_F(RedirectListenerTest, RefusesEverythingElseAndGoesOnWaiting) {
    auto code = Wait("state-1");
    const struct {
        const char* Request;
        const char* Method;
        int Status;
    } cases[] = {
        {"/?code=stolen&state=state-2", "GET", 400},
        {"/?code=stolen", "GET", 400},
        {"/?code=stolen&state=STATE-1", "GET", 400},
        {"/?state=state-1", "GET", 400},
        {"/?code=&state=state-1", "GET", 400},
        {"/?error=access_denied&state=forged", "GET", 400},
        {"/?code=x&state=state-1&bad=%zz", "GET", 400},
        {"/favicon.ico", "GET", 404},
        {"/callback?code=stolen&state=state-1", "GET", 404},
        {"/?code=stolen&state=state-1", "POST", 405},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Request);
        const auto page = Visit(c.Request, c.Method);
        EXPECT_EQ(page.Head.StatusCode, c.Status);
        EXPECT_THAT(page.Body.Bytes, ::testing::Not(HasSubstr("stolen")));
        EXPECT_EQ(code.wait_for(0s), std::future_status::timeout);
    }
    EXPECT_THAT(SendRaw("NONSENSE\r\n\r\n"), StartsWith("HTTP/1.1 400 Bad Request\r\n"));
    EXPECT_THAT(SendRaw("GET http://elsewhere.example/?code=x&state=state-1 HTTP/1.1\r\n\r\n"),
                StartsWith("HTTP/1.1 400 Bad Request\r\n"));
    EXPECT_EQ(code.wait_for(0s), std::future_status::timeout);

    EXPECT_EQ(Visit("/?code=real&state=state-1").Head.StatusCode, 200);
    ASSERT_EQ(code.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(code.get(), "real");
}

TEST_F(RedirectListenerTest, AnErrorWithItsStateEndsTheSignIn) {
    auto code = Wait("state-1");
    const auto page =
        Visit("/?error=access_denied&error_description=The+user+declined+%3Cb%3Ethis%3C%2Fb%3E.&state=state-1");
    EXPECT_EQ(page.Head.StatusCode, 200);
    EXPECT_THAT(page.Body.Bytes, HasSubstr("The sign-in did not finish."));
    EXPECT_THAT(page.Body.Bytes, ::testing::Not(HasSubstr("<b>")));
    ASSERT_EQ(code.wait_for(5s), std::future_status::ready);
    try {
        (void)code.get();
        ADD_FAILURE() << "signed in";
    } catch (const AuthenticationFailedException& failure) {
        EXPECT_STREQ(
            failure.what(),
            "The sign-in did not finish in the browser (access_denied: The user declined <b>this</b>.). Sign in "
            "again to continue.");
    }
}

TEST_F(RedirectListenerTest, AnswersOnBothLoopbackAddressesOfLocalhost) {
    auto code = Wait("state-1");
    for (const char* host : {"127.0.0.1", "[::1]"}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(VisitAt(At(host), "/?code=stolen&state=state-2").Head.StatusCode, 400);
    }
    EXPECT_EQ(code.wait_for(0s), std::future_status::timeout);
    EXPECT_EQ(VisitAt(At("[::1]"), "/?code=real&state=state-1").Head.StatusCode, 200);
    ASSERT_EQ(code.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(code.get(), "real");
}

TEST_F(RedirectListenerTest, RunningOutOfDescriptorsForAWhileDoesNotEndTheWait) {
    auto code = Wait("state-1");
    EXPECT_EQ(Visit("/favicon.ico").Head.StatusCode, 404);  // the listener is taking connections
    boost::asio::io_context io;
    tcp::socket browser(io);
    browser.open(tcp::v4());
    {
        const NoSpareDescriptors exhausted;
        browser.connect({boost::asio::ip::address_v4::loopback(), listener_.Port()});
        // The connection wakes the listener, which cannot take it while the limit lasts.
        std::this_thread::sleep_for(300ms);
    }
    boost::asio::write(browser, boost::asio::buffer(std::string_view(
                                    "GET /?code=late&state=state-1 HTTP/1.1\r\nHost: localhost\r\n\r\n")));
    ASSERT_EQ(code.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(code.get(), "late");
    std::string answer;
    boost::system::error_code error;
    boost::asio::read(browser, boost::asio::dynamic_buffer(answer), error);
    EXPECT_THAT(answer, StartsWith("HTTP/1.1 200 OK\r\n"));
}

TEST_F(RedirectListenerTest, StopsWaitingWhenCancelled) {
    auto code = Wait("state-1");
    cancel_.Cancel();
    ASSERT_EQ(code.wait_for(5s), std::future_status::ready);
    EXPECT_THROW((void)code.get(), OperationCanceledException);
}

}  // namespace
}  // namespace wrenhold::core::identity
