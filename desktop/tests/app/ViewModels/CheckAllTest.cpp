#include "app/ViewModels/MainTesting.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "common/Commands/AsyncCommand.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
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
    EXPECT_EQ(model.Overview()->Note(),
              QStringLiteral("Check all to see how each monitor is. Set a history store to keep every check."));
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
