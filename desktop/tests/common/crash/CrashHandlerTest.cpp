#include "common/Diagnostics/CrashHandler.h"

#include "common/Async/DetachedTask.h"
#include "common/crash/CrashTesting.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/io/FileIo.h"
#include "core/paths/WrenholdPaths.h"
#include "qtsupport/EventLoop.h"

#include <QQuickWindow>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;
using core::ReadFileBytes;
using core::diagnostics::DiagnosticLog;
using wrenhold::testing::AsShown;
using wrenhold::testing::CrashReports;
using wrenhold::testing::CrashWindows;
using wrenhold::testing::MainWindow;
using wrenhold::testing::ProcessEventsUntil;
using wrenhold::testing::TextOf;

// The program's crash handler is attached in main (CrashTestMain.cpp); each test starts without a
// main window, crash window, report or log.
class CrashHandlerTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (QQuickWindow* window : CrashWindows()) window->close();
        EXPECT_TRUE(ProcessEventsUntil([] { return CrashWindows().empty(); }));
        MainWindow() = nullptr;
        DiagnosticLog::TurnOff();
        fs::remove_all(Logs());
    }

    [[nodiscard]] static fs::path Logs() { return core::WrenholdPaths::AppDataFolder() / "logs"; }

    // Shows the main window and gives it to the crash handler.
    void OpenMain() {
        main_.resize(800, 600);
        MainWindow() = &main_;
        main_.show();
    }

    // Throws from a slot that the event loop calls.
    static void FailOnTheScreen(const char* message) {
        QTimer::singleShot(0, qApp, [message] { throw std::runtime_error(message); });
    }

    [[nodiscard]] static QQuickWindow* WaitForCrashWindow() {
        EXPECT_TRUE(ProcessEventsUntil([] { return !CrashWindows().empty() && CrashWindows()[0]->isExposed(); }));
        return CrashWindows().empty() ? nullptr : CrashWindows()[0];
    }

    QQuickWindow main_;
};

TEST_F(CrashHandlerTest, AScreenFailureWithAWindowOpenIsShownAndTheProgramGoesOn) {
    OpenMain();
    FailOnTheScreen("The list could not be read: Password=hunter2");
    QQuickWindow* crash = WaitForCrashWindow();
    ASSERT_NE(crash, nullptr);

    const std::vector<fs::path> reports = CrashReports(Logs());
    ASSERT_EQ(reports.size(), 1U);
    const std::string report = ReadFileBytes(reports[0]);
    EXPECT_NE(report.find("\r\nWhere: the screen's thread; the app kept going\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("std::runtime_error: The list could not be read: Password=***\r\n"), std::string::npos)
        << report;
    EXPECT_FALSE(fs::exists(CrashHandler::LastCrashFile())) << "a failure the program survives needs no pointer";

    EXPECT_EQ(crash->transientParent(), &main_);
    EXPECT_EQ(crash->modality(), Qt::WindowModal);
    EXPECT_EQ(crash->width(), 680);
    EXPECT_EQ(TextOf(*crash, "HeadingText"), QStringLiteral("Wrenhold Ondrel hit a problem it did not expect"));
    EXPECT_TRUE(TextOf(*crash, "NoteText").startsWith(QStringLiteral("You can keep working")));
    EXPECT_EQ(TextOf(*crash, "DetailsBox").toStdString(), AsShown(report));

    bool wentOn = false;
    QTimer::singleShot(0, qApp, [&wentOn] { wentOn = true; });
    EXPECT_TRUE(ProcessEventsUntil([&wentOn] { return wentOn; }));
}

TEST_F(CrashHandlerTest, TwoFailuresInQuickSuccessionAreBothSavedAndTheFirstIsShown) {
    OpenMain();
    FailOnTheScreen("first");
    FailOnTheScreen("second");
    ASSERT_NE(WaitForCrashWindow(), nullptr);
    EXPECT_TRUE(ProcessEventsUntil([] { return CrashReports(Logs()).size() == 2; }));
    ASSERT_EQ(CrashWindows().size(), 1U);
    EXPECT_NE(TextOf(*CrashWindows()[0], "DetailsBox").indexOf(QStringLiteral("std::runtime_error: first")), -1);
}

TEST_F(CrashHandlerTest, AFailureInsideTheCrashWindowIsSavedButNotShownAgain) {
    OpenMain();
    FailOnTheScreen("first");
    QQuickWindow* crash = WaitForCrashWindow();
    ASSERT_NE(crash, nullptr);
    // The crash window is now the last visible window: a failure is shown over it, unless one shows.
    FailOnTheScreen("inside");
    EXPECT_TRUE(ProcessEventsUntil([] { return CrashReports(Logs()).size() == 2; }));
    EXPECT_EQ(CrashWindows().size(), 1U);

    crash->close();
    ASSERT_TRUE(ProcessEventsUntil([] { return CrashWindows().empty(); }));
    FailOnTheScreen("after");
    ASSERT_NE(WaitForCrashWindow(), nullptr) << "a closed crash window lets the next failure show";
}

TEST_F(CrashHandlerTest, TheLastCrashShowsOnceWhenTheMainWindowFirstOpens) {
    const std::string report =
        CrashHandler::Save("Wrenhold Ondrel", std::make_exception_ptr(std::runtime_error("gone")), false);
    MainWindow() = &main_;
    CrashHandler::ShowLastCrashWhenOpen();
    QCoreApplication::processEvents();
    EXPECT_TRUE(CrashWindows().empty()) << "nothing shows before the main window opens";
    EXPECT_TRUE(fs::exists(CrashHandler::LastCrashFile()));

    main_.resize(800, 600);
    main_.show();
    QQuickWindow* crash = WaitForCrashWindow();
    ASSERT_NE(crash, nullptr);
    EXPECT_EQ(TextOf(*crash, "HeadingText"), QStringLiteral("Wrenhold Ondrel closed unexpectedly last time"));
    EXPECT_TRUE(TextOf(*crash, "NoteText").startsWith(QStringLiteral("Here is what happened.")));
    EXPECT_EQ(TextOf(*crash, "DetailsBox").toStdString(), AsShown(report));
    EXPECT_FALSE(fs::exists(CrashHandler::LastCrashFile()));

    crash->close();
    ASSERT_TRUE(ProcessEventsUntil([] { return CrashWindows().empty(); }));
    (void)CrashHandler::Save("Wrenhold Ondrel", std::make_exception_ptr(std::runtime_error("later")), false);
    main_.hide();
    main_.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(CrashWindows().empty()) << "only the first opening shows the last crash";
}

TEST_F(CrashHandlerTest, TheLastCrashShowsAtOnceOverAVisibleMainWindow) {
    (void)CrashHandler::Save("Wrenhold Ondrel", std::make_exception_ptr(std::runtime_error("gone")), false);
    OpenMain();
    CrashHandler::ShowLastCrashWhenOpen();
    QQuickWindow* crash = WaitForCrashWindow();
    ASSERT_NE(crash, nullptr);
    EXPECT_EQ(crash->transientParent(), &main_);
}

TEST_F(CrashHandlerTest, WithoutAMainWindowTheLastCrashWaitsForALaterStart) {
    (void)CrashHandler::Save("Wrenhold Ondrel", std::make_exception_ptr(std::runtime_error("gone")), false);
    CrashHandler::ShowLastCrashWhenOpen();
    QCoreApplication::processEvents();
    EXPECT_TRUE(CrashWindows().empty());
    EXPECT_TRUE(fs::exists(CrashHandler::LastCrashFile()));
}

TEST_F(CrashHandlerTest, AnUnobservedTaskFailureOnlyReachesTheLog) {
    OpenMain();
    const auto log = DiagnosticLog::TurnOn();
    ASSERT_TRUE(log);
    auto fails = []() -> QCoro::Task<> {
        throw std::runtime_error("Token=abc expired");
        co_return;
    };
    RunDetached(fails(), "Refreshing the account");
    QCoreApplication::processEvents();
    const std::string text = ReadFileBytes(*log);
    EXPECT_NE(text.find("[Task] A background task (Refreshing the account) failed: std::runtime_error: Token=***"),
              std::string::npos)
        << text;
    EXPECT_TRUE(CrashWindows().empty());
    EXPECT_TRUE(CrashReports(Logs()).empty());
}

TEST_F(CrashHandlerTest, TheOwnerIsTheLastVisibleWindowElseTheMainWindow) {
    MainWindow() = &main_;
    EXPECT_EQ(CrashHandler::Owner(), &main_);
    QWindow other;
    other.show();
    EXPECT_EQ(CrashHandler::Owner(), &other);
}

}  // namespace
}  // namespace wrenhold::desktop
