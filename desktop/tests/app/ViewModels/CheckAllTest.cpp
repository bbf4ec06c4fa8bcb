#include "app/ViewModels/MainTesting.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "common/Commands/AsyncCommand.h"

#include <QMetaObject>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace wrenhold::desktop::testing {
namespace {

using monitor::HealthState;

class CheckAllTest : public MainViewModelFixture {
protected:
    // Lists a project "Shop" of the monitors (named in file order) and starts the model on it.
    MainViewModel& StartedWith(const std::vector<std::string>& names, std::int32_t atATime = 8) {
        std::vector<ondrel::OndrelMonitor> monitors;
        for (const std::string& name : names) monitors.push_back(UrlMonitor(name));
        ListProject("shop.ondrel.json", "Shop", monitors, {.AtATime = atATime});
        return Started();
    }

    [[nodiscard]] int CheckedRows() {
        int checked = 0;
        for (int i = 0; i < Model().Monitors()->count(); ++i) {
            if (Row(i).Check()) ++checked;
        }
        return checked;
    }

    // Records the names of the rows as they show their checks.
    void RecordShown(std::vector<std::string>& shown) {
        for (int i = 0; i < Model().Monitors()->count(); ++i) {
            MonitorRowViewModel* row = &Row(i);
            QObject::connect(row, &MonitorRowViewModel::lineChanged, row,
                             [row, &shown] { shown.push_back(row->Name().toStdString()); });
        }
    }

    // Lets the monitors' checks end one after the other, in that order, while the Qt thread does
    // nothing else: no result is taken meanwhile.
    void EndInTurn(const std::vector<std::string>& monitors) {
        for (const std::string& monitor : monitors) {
            const std::size_t ended = probe_.Ended().size();
            probe_.Let(monitor);
            WaitOffTheQtThread([&] { return probe_.Ended().size() > ended; }, "a check to end");
        }
    }

    // Waits for the runtime's threads without processing the Qt thread's events.
    static void WaitOffTheQtThread(const std::function<bool()>& condition, const char* what) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "Timed out waiting for " << what;
                return;
            }
            std::this_thread::sleep_for(1ms);
        }
    }
};

// A project's limit, its monitors with the states their checks find (fine when not named), how
// many checks must run at once, and the message at the end.
struct LimitCase {
    const char* Name;
    std::int32_t AtATime;
    std::vector<std::string> Monitors;
    std::vector<std::pair<std::string, HealthState>> Answers;
    int AtOnce;
    std::string Message;
};

// Test names show the case's name.
void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.Name; }

class CheckAllLimitTest : public CheckAllTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(CheckAllLimitTest, RunsAtMostTheProjectsLimitAtOnceInRowOrderAndSumsUpTheStates) {
    const LimitCase& c = GetParam();
    for (const auto& [monitor, state] : c.Answers) probe_.Answer(monitor, state);
    MainViewModel& model = StartedWith(c.Monitors, c.AtATime);

    model.CheckAllCommand()->execute();
    WaitFor([&] { return probe_.Running() == c.AtOnce; }, "the first checks");
    Settle();
    EXPECT_EQ(probe_.Running(), c.AtOnce) << "the limit let more checks start";
    EXPECT_EQ(CheckedRows(), 0);
    probe_.Open();
    WaitFor([&] { return !model.IsBusy(); }, "the end of Check all");

    EXPECT_EQ(probe_.Highest(), c.AtOnce);
    EXPECT_EQ(probe_.Started(), c.Monitors);
    EXPECT_EQ(CheckedRows(), static_cast<int>(c.Monitors.size()));
    EXPECT_EQ(model.Message().toStdString(), c.Message);
    EXPECT_TRUE(model.Error().isNull()) << model.Error().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CheckAllLimitTest,
    ::testing::Values(
        LimitCase{"OneAtATime", 1, {"A", "B", "C"}, {{"B", HealthState::Critical}}, 1,
                  "Checked 3 monitors in Shop: 2 fine, 1 down."},
        LimitCase{"BelowTheMonitors", 2, {"A", "B", "C", "D", "E"},
                  {{"A", HealthState::Warning}, {"C", HealthState::Failed}, {"E", HealthState::Warning}}, 2,
                  "Checked 5 monitors in Shop: 2 warning, 2 fine, 1 failed."},
        LimitCase{"AboveTheMonitors", 8, {"A", "B", "C"}, {}, 3, "Checked 3 monitors in Shop: 3 fine."},
        LimitCase{"OneUnansweredMonitor", 8, {"A"}, {{"A", HealthState::NotAvailable}}, 1,
                  "Checked 1 monitor in Shop: 1 not checked yet."}),
    [](const auto& tested) { return std::string(tested.param.Name); });

TEST_F(CheckAllTest, EachRowShowsItsCheckAsSoonAsItEnds) {
    probe_.Answer("B", HealthState::Critical);
    MainViewModel& model = StartedWith({"A", "B", "C"});

    model.CheckAllCommand()->execute();
    WaitFor([&] { return probe_.Running() == 3; }, "every check to start");
    probe_.Release(1);
    WaitFor([&] { return CheckedRows() == 1; }, "one row to show its check");

    EXPECT_TRUE(model.IsBusy());
    EXPECT_TRUE(model.Message().isNull());
    int shown = -1;
    for (int i = 0; i < 3; ++i) {
        if (Row(i).Check()) shown = i;
    }
    ASSERT_NE(shown, -1);
    EXPECT_EQ(Row(shown).When(), QStringLiteral("Checked just now"));
    EXPECT_EQ(Row((shown + 1) % 3).Line(), QStringLiteral("Not checked yet"));

    probe_.Open();
    WaitFor([&] { return !model.IsBusy(); }, "the end of Check all");
    EXPECT_TRUE(Row(1).IsCritical());
    EXPECT_EQ(Row(1).Line(), QStringLiteral("No answer."));
}

TEST_F(CheckAllTest, ChecksThatEndBetweenTwoTakesShowInOnePassInTheOrderTheyEnded) {
    MainViewModel& model = StartedWith({"A", "B", "C", "D", "E", "F", "G", "H"});
    std::vector<std::string> shown;
    RecordShown(shown);
    model.CheckAllCommand()->execute();
    WaitFor([&] { return probe_.Running() == 8; }, "every check to start");

    // The first check to end shows at once.
    probe_.Let("E");
    WaitFor([&] { return shown.size() == 1; }, "the first row to show its check");
    // The rest end before the model takes again; the next turn of the loop after the first of them
    // shows must find every one shown.
    EndInTurn({"B", "H", "A", "G", "C", "F", "D"});
    std::optional<std::size_t> shownAtTheNextTurn;
    QObject::connect(&Row(1), &MonitorRowViewModel::lineChanged, &model, [&] {
        QMetaObject::invokeMethod(
            &model, [&] { shownAtTheNextTurn = shown.size(); }, Qt::QueuedConnection);
    });
    WaitFor([&] { return !model.IsBusy(); }, "the end of Check all");

    EXPECT_EQ(shown, probe_.Ended());
    EXPECT_EQ(shown, (std::vector<std::string>{"E", "B", "H", "A", "G", "C", "F", "D"}));
    EXPECT_EQ(shownAtTheNextTurn, 8U) << "the checks that had ended were not shown in one pass";
    EXPECT_EQ(model.Message(), QStringLiteral("Checked 8 monitors in Shop: 8 fine."));
}

TEST_F(CheckAllTest, ACheckThatEndsWhileABatchShowsIsShownToo) {
    MainViewModel& model = StartedWith({"A", "B", "C", "D"});
    std::vector<std::string> shown;
    RecordShown(shown);
    model.CheckAllCommand()->execute();
    WaitFor([&] { return probe_.Running() == 4; }, "every check to start");
    // While A's row shows its check, C's check ends.
    QObject::connect(&Row(0), &MonitorRowViewModel::lineChanged, &model, [&] { EndInTurn({"C"}); });

    probe_.Let("A");
    WaitFor([&] { return shown.size() == 2; }, "the checks of A and C to show");
    probe_.Open();
    WaitFor([&] { return !model.IsBusy(); }, "the end of Check all");

    EXPECT_EQ(CheckedRows(), 4);
    ASSERT_EQ(shown.size(), 4U);
    EXPECT_EQ(shown[0], "A");
    EXPECT_EQ(shown[1], "C");
    EXPECT_EQ(model.Message(), QStringLiteral("Checked 4 monitors in Shop: 4 fine."));
    EXPECT_TRUE(model.Error().isNull()) << model.Error().toStdString();
}

TEST_F(CheckAllTest, ABatchSkipsTheRowsThatWentMeanwhileAndStillSumsUpEveryCheck) {
    probe_.Answer("C", HealthState::Critical);
    MainViewModel& model = StartedWith({"A", "B", "C", "D"});
    model.CheckAllCommand()->execute();
    WaitFor([&] { return probe_.Running() == 4; }, "every check to start");
    probe_.Let("A");
    WaitFor([&] { return Row(0).Check().has_value(); }, "A's row to show its check");

    // B and C end while the model waits to take again, and then the rows are made anew.
    EndInTurn({"B", "C"});
    model.ShowProject();
    probe_.Open();
    WaitFor([&] { return !model.IsBusy(); }, "the end of Check all");

    // The new row of A took the check its old row showed; the others' checks had no row to land on.
    EXPECT_TRUE(Row(0).Check().has_value());
    for (int i = 1; i < 4; ++i) EXPECT_EQ(Row(i).Line(), QStringLiteral("Not checked yet")) << i;
    EXPECT_EQ(model.Message(), QStringLiteral("Checked 4 monitors in Shop: 3 fine, 1 down."));
    EXPECT_TRUE(model.Error().isNull()) << model.Error().toStdString();
}

TEST_F(CheckAllTest, AWindowClosedBetweenTwoTakesLetsTheChecksEndAndIsNotTouched) {
    MainViewModel& model = StartedWith({"A", "B", "C"});
    model.CheckAllCommand()->execute();
    WaitFor([&] { return probe_.Running() == 3; }, "every check to start");
    probe_.Let("A");
    WaitFor([&] { return Row(0).Check().has_value(); }, "A's row to show its check");

    model_.reset();
    probe_.Open();
    WaitFor([&] { return probe_.Ended().size() == 3; }, "every check to end");
    Settle();

    EXPECT_EQ(probe_.Running(), 0);
}

TEST_F(CheckAllTest, WhileItRunsTheWindowIsBusyAndTheCommandsThatNeedItIdleWait) {
    MainViewModel& model = StartedWith({"A", "B"});
    AsyncCommand* checkAll = model.CheckAllCommand();
    AsyncCommand* refresh = model.RefreshCommand();
    ASSERT_TRUE(checkAll->canExecute());
    ASSERT_TRUE(refresh->canExecute());

    checkAll->execute();

    EXPECT_TRUE(model.IsBusy());
    EXPECT_EQ(model.Doing(), QStringLiteral("Checking Shop"));
    EXPECT_FALSE(checkAll->canExecute());
    EXPECT_FALSE(refresh->canExecute());
    EXPECT_TRUE(model.ToggleAssistantCommand()->canExecute());

    probe_.Open();
    WaitFor([&] { return !model.IsBusy(); }, "the end of Check all");
    EXPECT_TRUE(model.Doing().isNull());
    EXPECT_TRUE(checkAll->canExecute());
    EXPECT_TRUE(refresh->canExecute());
}

TEST_F(CheckAllTest, AFailingCheckFunctionEndsOnTheErrorLineAndTheOtherRowsKeepTheirChecks) {
    probe_.Break("B");
    MainViewModel& model = StartedWith({"A", "B", "C"});
    probe_.Open();

    model.CheckAllCommand()->execute();
    WaitFor([&] { return !model.IsBusy(); }, "the end of Check all");

    EXPECT_EQ(model.Error(), QStringLiteral("The probe of B broke."));
    EXPECT_TRUE(model.Message().isNull());
    EXPECT_TRUE(Row(0).Check().has_value());
    EXPECT_FALSE(Row(1).Check().has_value());
    EXPECT_TRUE(Row(2).Check().has_value());
}

TEST_F(CheckAllTest, ChecksOfAProjectNoLongerShownLandOnNoOtherRow) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("A"), UrlMonitor("B")});
    ListProject("office.ondrel.json", "Office", {UrlMonitor("A")});
    MainViewModel& model = Started();
    model.CheckAllCommand()->execute();
    WaitFor([&] { return probe_.Running() == 2; }, "the checks to start");

    model.SetSelectedProject(&Entry(1));
    model.SetSelectedMonitor(&Row(0));
    MonitorViewModel* page = model.Current();
    ASSERT_NE(page, nullptr);
    probe_.Open();
    WaitFor([&] { return !model.IsBusy(); }, "the end of Check all");

    EXPECT_EQ(Row(0).Line(), QStringLiteral("Not checked yet"));
    EXPECT_FALSE(page->State().has_value());
    EXPECT_EQ(model.Message(), QStringLiteral("Checked 2 monitors in Shop: 2 fine."));
}

TEST_F(CheckAllTest, AnOpenPageShowsTheCheckOfItsMonitorToo) {
    MainViewModel& model = StartedWith({"A", "B"});
    model.SetSelectedMonitor(&Row(1));
    MonitorViewModel* page = model.Current();
    ASSERT_NE(page, nullptr);
    probe_.Answer("B", HealthState::Warning);
    probe_.Open();

    model.CheckAllCommand()->execute();
    WaitFor([&] { return !model.IsBusy(); }, "the end of Check all");

    EXPECT_TRUE(page->IsWarning());
    // Each monitor now holds a check made here: the note no longer asks for one.
    EXPECT_EQ(model.Overview()->Note(),
              QStringLiteral("Each monitor as the checks run here found it. Set a history store to keep every check."));
}

TEST_F(CheckAllTest, CheckNowRunsTheOpenPagesCheckAndShowsItOnTheRow) {
    MainViewModel& model = StartedWith({"A", "B"});
    probe_.Answer("A", HealthState::Critical);
    probe_.Open();
    EXPECT_FALSE(model.CheckMonitorCommand()->canExecute());

    model.SetSelectedMonitor(&Row(0));
    ASSERT_TRUE(model.CheckMonitorCommand()->canExecute());
    Await(model.CheckMonitorAsync());

    EXPECT_EQ(probe_.Started(), std::vector<std::string>{"A"});
    EXPECT_TRUE(model.Current()->IsCritical());
    EXPECT_TRUE(Row(0).IsCritical());
    EXPECT_FALSE(model.IsBusy());
}

}  // namespace
}  // namespace wrenhold::desktop::testing
