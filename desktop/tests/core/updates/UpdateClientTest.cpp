#include "core/updates/UpdateClient.h"

#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/updates/ReleaseVersion.h"

#include "core/http/CannedServer.h"
#include "core/http/CloudTesting.h"
#include "core/http/HttpTesting.h"
#include "core/http/TestHttpServer.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace wrenhold::core::updates {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using ::testing::IsEmpty;
using http::testing::ServerExchange;
using http::testing::TestHttpServer;

const std::string RefusedFeed =
    "WRENHOLD_UPDATE_URL must be an https:// address, such as https://downloads.wrenhold.example/version.json.";
// The sentences of a feed whose host (and port) is `host`.
std::string NetworkProblem(const std::string& host) {
    return host + " could not be reached. Check the connection, or see https://wrenhold.example/download in a browser.";
}
std::string AnswerProblem(const std::string& host) {
    return host + " gave an answer Wrenhold could not read. See https://wrenhold.example/download in a browser.";
}

// Sets the feed variable for one test and puts the old value back.
class FeedVariable {
public:
    explicit FeedVariable(const char* value) {
        if (const char* old = std::getenv(Name)) old_ = old;
        if (value == nullptr) {
            ::unsetenv(Name);
        } else {
            ::setenv(Name, value, 1);
        }
    }
    ~FeedVariable() {
        if (old_) {
            ::setenv(Name, old_->c_str(), 1);
        } else {
            ::unsetenv(Name);
        }
    }
    FeedVariable(const FeedVariable&) = delete;
    FeedVariable& operator=(const FeedVariable&) = delete;

private:
    static constexpr const char* Name = "WRENHOLD_UPDATE_URL";
    std::optional<std::string> old_;
};

TEST(UpdateClientAddressTest, TakesHttpsOrHttpOfALoopbackHostOnly) {
    const struct {
        const char* Text;
        const char* Address;  // null: refused
    } cases[] = {
        {"https://downloads.wrenhold.example/version.json", "https://downloads.wrenhold.example/version.json"},
        {"  https://mirror.example.org/feed/version.json?channel=beta \t", "https://mirror.example.org/feed/version.json?channel=beta"},
        {"HTTPS://Mirror.Example.org/version.json", "HTTPS://Mirror.Example.org/version.json"},
        {"http://localhost:8080/version.json", "http://localhost:8080/version.json"},
        {"http://LocalHost/version.json", "http://LocalHost/version.json"},
        {"http://127.0.0.1:5000/version.json", "http://127.0.0.1:5000/version.json"},
        {"http://127.10.20.30/version.json", "http://127.10.20.30/version.json"},
        {"http://[::1]:5000/version.json", "http://[::1]:5000/version.json"},
        {"http://downloads.wrenhold.example/version.json", nullptr},
        {"http://10.0.0.1/version.json", nullptr},
        {"http://localhost.attacker.example/version.json", nullptr},
        {"http://[::2]/version.json", nullptr},
        {"ftp://localhost/version.json", nullptr},
        {"file:///tmp/version.json", nullptr},
        {"/version.json", nullptr},
        {"downloads.wrenhold.example/version.json", nullptr},
        {"https:///version.json", nullptr},
        {"https://exa mple.org/version.json", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        if (c.Address != nullptr) {
            EXPECT_EQ(UpdateClient::AddressOf(c.Text), c.Address);
            continue;
        }
        try {
            (void)UpdateClient::AddressOf(c.Text);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), RefusedFeed);
        }
    }
}

TEST(UpdateClientAddressTest, TheGivenAddressBeatsTheVariableWhichBeatsTheDefault) {
    const struct {
        const char* Name;
        std::optional<std::string> Given;
        const char* Variable;
        std::optional<std::string> Feed;  // none: refused
    } cases[] = {
        {"nothing", std::nullopt, nullptr, std::string(UpdateClient::DefaultFeedAddress)},
        {"empty variable", std::nullopt, "", std::string(UpdateClient::DefaultFeedAddress)},
        {"variable", std::nullopt, "http://localhost:9/version.json", std::string("http://localhost:9/version.json")},
        {"given and variable", std::string(" https://given.example/v.json "), "http://localhost:9/version.json",
         std::string("https://given.example/v.json")},
        {"bad variable", std::nullopt, "http://evil.example/version.json", std::nullopt},
        {"bad given", std::string("ftp://x/version.json"), nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const FeedVariable variable(c.Variable);
        try {
            const UpdateClient client(std::nullopt, c.Given, "1.0");
            EXPECT_EQ(client.FeedAddress(), c.Feed);
        } catch (const std::invalid_argument& e) {
            EXPECT_FALSE(c.Feed);
            EXPECT_EQ(e.what(), RefusedFeed);
        }
    }
}

TEST(UpdateClientDescribeTest, WordsEachProblemWithTheHostOfTheFeedThatWasAsked) {
    const struct {
        const char* Name;
        const char* Variable;
        std::optional<std::string> Given;
        std::string Host;
    } feeds[] = {
        {"default", nullptr, std::nullopt, "downloads.wrenhold.example"},
        {"variable with a port", "http://127.0.0.1:1/elsewhere.json", std::nullopt, "127.0.0.1:1"},
        {"given", nullptr, std::string("HTTPS://Mirror.Example.org/feed/version.json?channel=beta"), "mirror.example.org"},
    };
    for (const auto& feed : feeds) {
        SCOPED_TRACE(feed.Name);
        const FeedVariable variable(feed.Variable);
        const UpdateClient client(std::nullopt, feed.Given, "26.4.4");
        EXPECT_EQ(client.FeedHost(), feed.Host);
        const struct {
            const char* Word;
            std::string Text;
        } cases[] = {
            {"network", NetworkProblem(feed.Host)},
            {"answer", AnswerProblem(feed.Host)},
            {"disk", "The check for updates failed (disk)."},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Word);
            EXPECT_EQ(client.Describe(c.Word), c.Text);
            EXPECT_EQ(client.Fail(c.Word),
                      (UpdateCheckResult{false, "26.4.4", std::nullopt, std::nullopt, std::nullopt, false, c.Text}));
        }
    }
}

TEST(UpdateClientRunningVersionTest, IsTheBuildsVersionWhichCompares) {
    const std::string running = UpdateClient::RunningVersion();
    EXPECT_EQ(running.find('+'), std::string::npos);
    EXPECT_TRUE(ReleaseVersion::Parse(running)) << running;
    EXPECT_EQ(UpdateClient(std::nullopt, std::nullopt, std::nullopt).Running(), running);
}

class UpdateClientTest : public diagnostics::testing::LogOnTest {
protected:
    UpdateClient Client(std::string running, std::chrono::milliseconds timeout = 5s) const {
        return UpdateClient(http::TimedHttpClient(http_, timeout), feedUrl_, std::move(running));
    }

    Runtime runtime_;
    http::testing::CannedServer feed_;
    const std::string feedUrl_ = feed_.Url("/feed/version.json");
    const std::string feedHost_ = "127.0.0.1:" + std::to_string(feed_.Server().Port());
    std::shared_ptr<http::HttpClient> http_ = std::make_shared<http::HttpClient>();
};

TEST_F(UpdateClientTest, ComparesTheFeedsVersionWithTheRunningOne) {
    using std::chrono::year_month_day;
    const std::optional<std::string> none;
    const std::optional<year_month_day> noDate;
    const std::string downloads = "https://wrenhold.example/download";
    const struct {
        const char* Name;
        int Status;
        std::string Body;
        const char* Running;
        UpdateCheckResult Result;
    } cases[] = {
        {"only a newer version", 200, R"({"version":"26.5"})", "26.4.4", {true, "26.4.4", "26.5", noDate, none, true, none}},
        {"everything", 200,
         R"({"version":"26.5.1","date":"2026-05-01","downloads":"https://wrenhold.example/download","notes":"n"})", "26.4.4",
         {true, "26.4.4", "26.5.1", year_month_day{std::chrono::year{2026}, std::chrono::May, std::chrono::day{1}}, downloads,
          true, none}},
        {"equal versions", 200, R"({"version":"26.4.4"})", "26.4.4", {true, "26.4.4", "26.4.4", noDate, none, false, none}},
        {"older feed", 200, R"({"version":"26.4"})", "26.4.4", {true, "26.4.4", "26.4", noDate, none, false, none}},
        {"one more component", 200, R"({"version":"26.4.4.0"})", "26.4.4", {true, "26.4.4", "26.4.4.0", noDate, none, true, none}},
        {"running version unknown", 200, R"({"version":"26.5"})", "unknown", {true, "unknown", "26.5", noDate, none, false, none}},
        {"thirteenth month", 200, R"({"version":"26.5","date":"2026-13-01"})", "26.4.4",
         {true, "26.4.4", "26.5", noDate, none, true, none}},
        {"not the exact date form", 200, R"({"version":"26.5","date":"2026-5-1"})", "26.4.4",
         {true, "26.4.4", "26.5", noDate, none, true, none}},
        {"the thirtieth of February", 200, R"({"version":"26.5","date":"2026-02-30"})", "26.4.4",
         {true, "26.4.4", "26.5", noDate, none, true, none}},
        {"a leap day", 200, R"({"version":"26.5","date":"2028-02-29"})", "26.4.4",
         {true, "26.4.4", "26.5", year_month_day{std::chrono::year{2028}, std::chrono::February, std::chrono::day{29}}, none,
          true, none}},
        {"a word for a version", 200, R"({"version":"twenty-six"})", "26.4.4",
         {false, "26.4.4", none, noDate, none, false, AnswerProblem(feedHost_)}},
        {"no version", 200, R"({"date":"2026-05-01"})", "26.4.4", {false, "26.4.4", none, noDate, none, false, AnswerProblem(feedHost_)}},
        {"not JSON", 200, "<html>hello</html>", "26.4.4", {false, "26.4.4", none, noDate, none, false, AnswerProblem(feedHost_)}},
        {"empty body", 200, "", "26.4.4", {false, "26.4.4", none, noDate, none, false, AnswerProblem(feedHost_)}},
        {"not found", 404, R"({"version":"99.0"})", "26.4.4", {false, "26.4.4", none, noDate, none, false, AnswerProblem(feedHost_)}},
        {"server error", 500, "", "26.4.4", {false, "26.4.4", none, noDate, none, false, AnswerProblem(feedHost_)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        feed_.Answer(c.Status, "OK", c.Body);
        const UpdateCheckResult result = runtime_.RunSync(Client(c.Running).CheckAsync({}));
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(http::testing::EntriesOf(log_, "Update").back(), fmt::format("GET version.json {}", c.Status));
        const http::testing::ServerRequest seen = feed_.Server().Requests().back();
        EXPECT_EQ(seen.Method, "GET");
        EXPECT_EQ(seen.Target, "/feed/version.json");
        EXPECT_EQ(seen.Headers.Get("Accept"), "application/json");
    }
}

TEST_F(UpdateClientTest, AnUnreachableFeedIsANetworkProblemAndNoFailure) {
    const std::uint16_t closed = http::testing::ClosedPort();
    const struct {
        const char* Name;
        std::string Feed;
        std::string Host;
        std::chrono::milliseconds Timeout;
        const char* Logged;
    } cases[] = {
        {"refused", fmt::format("http://127.0.0.1:{}/version.json", closed), fmt::format("127.0.0.1:{}", closed), 5s,
         "GET version.json failed: HttpException"},
        {"timed out", feedUrl_, feedHost_, 200ms, "GET version.json failed: HttpTimeoutException"},
    };
    feed_.Silence();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const UpdateClient client(http::TimedHttpClient(http_, c.Timeout), c.Feed, "26.4.4");
        const UpdateCheckResult result = runtime_.RunSync(client.CheckAsync({}));
        EXPECT_EQ(result, (UpdateCheckResult{false, "26.4.4", std::nullopt, std::nullopt, std::nullopt, false, NetworkProblem(c.Host)}));
        EXPECT_EQ(http::testing::EntriesOf(log_, "Update").back(), c.Logged);
    }
}

TEST_F(UpdateClientTest, AFeedLongerThanAnyFeedIsAnUnreadableAnswer) {
    const std::string start = R"({"version":"26.5","notes":")";
    const std::string end = R"("})";
    const struct {
        const char* Name;
        std::size_t Length;
        bool Read;
    } cases[] = {
        {"at the bound", UpdateClient::MaxFeedBytes, true},
        {"beyond the bound", UpdateClient::MaxFeedBytes + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        feed_.Answer(200, "OK", start + std::string(c.Length - start.size() - end.size(), 'n') + end);
        const UpdateCheckResult result = runtime_.RunSync(Client("26.4.4").CheckAsync({}));
        if (c.Read) {
            EXPECT_TRUE(result.IsNewer);
            EXPECT_EQ(http::testing::EntriesOf(log_, "Update").back(), "GET version.json 200");
        } else {
            EXPECT_EQ(result, (UpdateCheckResult{false, "26.4.4", std::nullopt, std::nullopt, std::nullopt, false, AnswerProblem(feedHost_)}));
            EXPECT_EQ(http::testing::EntriesOf(log_, "Update").back(), "GET version.json failed: HttpAnswerTooLargeException");
        }
    }
}

TEST_F(UpdateClientTest, TheCallersCancellationPassesOnWithoutALine) {
    feed_.Silence();
    const UpdateClient client = Client("26.4.4", 10s);
    CancelSource caller;
    std::future<UpdateCheckResult> future = http::testing::Spawn(runtime_, client.CheckAsync(caller.Token()));
    ASSERT_TRUE(feed_.Server().WaitForRequest(1, 5s));
    caller.Cancel();
    http::testing::ExpectCanceledBy(future, caller.Token());
    EXPECT_THAT(http::testing::EntriesOf(log_, "Update"), IsEmpty());
}

TEST_F(UpdateClientTest, WithoutAClientOfItsOwnItUsesTheSharedOne) {
    feed_.Answer(200, "OK", R"({"version":"26.5"})");
    const UpdateClient client(std::nullopt, feedUrl_, "26.4.4");
    EXPECT_TRUE(runtime_.RunSync(client.CheckAsync({})).IsNewer);
}

}  // namespace
}  // namespace wrenhold::core::updates
