#include "common/ViewModels/UpdateViewModel.h"

#include "core/http/HttpClient.h"
#include "core/http/TimedHttpClient.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"

#include "core/http/CannedServer.h"
#include "qtsupport/EventLoop.h"
#include "qtsupport/TaskOutcome.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace wrenhold::desktop {
namespace {

using namespace std::chrono_literals;
using core::updates::UpdateCheckResult;
using std::chrono::year_month_day;

TEST(UpdateViewModelTextTest, WordsEveryKindOfAnswer) {
    const std::optional<year_month_day> noDate;
    const year_month_day fifthOfMarch{std::chrono::year{2026}, std::chrono::March, std::chrono::day{5}};
    const year_month_day endOfYear{std::chrono::year{987}, std::chrono::December, std::chrono::day{31}};
    const struct {
        const char* Name;
        UpdateCheckResult Result;
        const char* Text;
    } cases[] = {
        {"newer with a date", {true, "1.2.0", "1.3.0", fifthOfMarch, std::nullopt, true, std::nullopt},
         "Wrenhold 1.3.0 is out, released 5 March 2026. You have 1.2.0."},
        {"newer without a date", {true, "1.2.0", "1.3.0", noDate, std::nullopt, true, std::nullopt},
         "Wrenhold 1.3.0 is out. You have 1.2.0."},
        {"a short year is written with four digits", {true, "1.2.0", "1.3.0", endOfYear, std::nullopt, true, std::nullopt},
         "Wrenhold 1.3.0 is out, released 31 December 0987. You have 1.2.0."},
        {"equal", {true, "1.2.0", "1.2.0", noDate, std::nullopt, false, std::nullopt},
         "You have Wrenhold 1.2.0, the latest."},
        {"older feed, dated", {true, "1.2.0", "1.1.0", fifthOfMarch, std::nullopt, false, std::nullopt},
         "You have Wrenhold 1.2.0, the latest."},
        {"running version unknown", {true, "unknown", "1.3.0", noDate, std::nullopt, false, std::nullopt},
         "You have Wrenhold unknown, the latest."},
        {"failed with a problem", {false, "1.2.0", std::nullopt, noDate, std::nullopt, false, "The feed is down."},
         "The feed is down."},
        {"failed without a problem", {false, "1.2.0", std::nullopt, noDate, std::nullopt, false, std::nullopt},
         "The check for updates failed."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateViewModel::TextOf(c.Result).toStdString(), c.Text) << c.Name;
    }
}

TEST(UpdateViewModelTextTest, TheStartingTextNamesTheHostOfTheFeedThatWasAsked) {
    EXPECT_EQ(UpdateViewModel::CheckingText(core::updates::UpdateClient(std::nullopt, std::nullopt, "1.2.0")).toStdString(),
              "Checking downloads.wrenhold.example...");
    EXPECT_EQ(UpdateViewModel::CheckingText(
                  core::updates::UpdateClient(std::nullopt, "http://localhost:8080/version.json", "1.2.0"))
                  .toStdString(),
              "Checking localhost:8080...");
}

class UpdateViewModelTest : public ::testing::Test {
protected:
    UpdateViewModel& Make(const std::string& running, std::chrono::milliseconds timeout = 5s) {
        core::updates::UpdateClient client(core::http::TimedHttpClient(http_, timeout), feed_.Url("/version.json"),
                                           running);
        model_ = std::make_unique<UpdateViewModel>(runtime_, std::move(client), QStringLiteral("Checking..."));
        return *model_;
    }

    core::Runtime runtime_;
    core::http::testing::CannedServer feed_;
    std::shared_ptr<core::http::HttpClient> http_ = std::make_shared<core::http::HttpClient>();
    std::unique_ptr<UpdateViewModel> model_;
};

TEST_F(UpdateViewModelTest, ANewerReleaseIsWordedAndOffersTheDownload) {
    feed_.Answer(200, "OK", R"({"version":"1.3.0","date":"2026-03-05"})");
    UpdateViewModel& model = Make("1.2.0");
    EXPECT_EQ(model.Text(), QStringLiteral("Checking..."));
    EXPECT_FALSE(model.IsBusy());
    EXPECT_FALSE(model.CanDownload());
    QSignalSpy busy(&model, &UpdateViewModel::isBusyChanged);
    QSignalSpy downloads(&model, &UpdateViewModel::canDownloadChanged);

    auto outcome = testing::Start(model.CheckAsync({}));
    EXPECT_TRUE(model.IsBusy());
    testing::Finish(outcome);

    EXPECT_EQ(model.Text().toStdString(), "Wrenhold 1.3.0 is out, released 5 March 2026. You have 1.2.0.");
    EXPECT_TRUE(model.CanDownload());
    EXPECT_FALSE(model.IsBusy());
    EXPECT_EQ(busy.count(), 2);
    EXPECT_EQ(downloads.count(), 1);
}

TEST_F(UpdateViewModelTest, TheLatestReleaseOffersNoDownload) {
    feed_.Answer(200, "OK", R"({"version":"1.2.0"})");
    UpdateViewModel& model = Make("1.2.0");
    QSignalSpy downloads(&model, &UpdateViewModel::canDownloadChanged);
    testing::Await(model.CheckAsync({}));
    EXPECT_EQ(model.Text().toStdString(), "You have Wrenhold 1.2.0, the latest.");
    EXPECT_FALSE(model.CanDownload());
    EXPECT_EQ(downloads.count(), 0);
}

TEST_F(UpdateViewModelTest, AFeedThatFailsShowsTheProblemAndNoDownload) {
    feed_.Answer(500, "Internal Server Error", "down");
    UpdateViewModel& model = Make("1.2.0");
    testing::Await(model.CheckAsync({}));
    // The sentence names the feed that was asked: the loopback one here.
    EXPECT_EQ(model.Text().toStdString(), "127.0.0.1:" + std::to_string(feed_.Server().Port()) +
                                              " gave an answer Wrenhold could not read. See "
                                              "https://wrenhold.example/download in a browser.");
    EXPECT_FALSE(model.CanDownload());
    EXPECT_FALSE(model.IsBusy());
}

TEST_F(UpdateViewModelTest, ACancelledCheckLeavesTheTextAndReachesTheCaller) {
    feed_.Silence();
    UpdateViewModel& model = Make("1.2.0");
    core::CancelSource source;
    auto outcome = testing::Start(model.CheckAsync(source.Token()));
    ASSERT_TRUE(model.IsBusy());
    source.Cancel();
    EXPECT_THROW(testing::Finish(outcome), core::OperationCanceledException);
    EXPECT_EQ(model.Text(), QStringLiteral("Checking..."));
    EXPECT_FALSE(model.IsBusy());
    EXPECT_FALSE(model.CanDownload());
}

TEST_F(UpdateViewModelTest, AModelClosedDuringItsCheckLeavesTheCheckToEndOnItsOwn) {
    feed_.Silence();
    UpdateViewModel& model = Make("1.2.0");
    core::CancelSource source;
    auto outcome = testing::Start(model.CheckAsync(source.Token()));
    source.Cancel();
    EXPECT_THROW(testing::Finish(outcome), core::OperationCanceledException);
    // The window is gone while the cancelled request may still be unwinding on the runtime; the
    // client it uses must stay alive until then (the sanitizers catch a use after free), and the
    // request still ends: then only the test holds the HTTP client.
    model_.reset();
    EXPECT_TRUE(wrenhold::testing::ProcessEventsUntil([this] { return http_.use_count() == 1; }))
        << "the cancelled request never ended";
}

}  // namespace
}  // namespace wrenhold::desktop
