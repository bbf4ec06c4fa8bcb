#include "app/ViewModels/AlertRowViewModel.h"
#include "app/ViewModels/CardGroupViewModel.h"
#include "app/ViewModels/MainTesting.h"
#include "common/Commands/AsyncCommand.h"
#include "engine/project/OndrelProject.h"
#include "support/StoreFailures.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::desktop::testing {
namespace {

using Cell = sql::SqlReader::Cell;
using monitor::MonitorSignIn;
using monitor::testing::SqlError;

// The statements of the store's reads, told apart by a fragment of each.
constexpr const char* MonitorsRead = "DECLARE @project";
constexpr const char* HistoryRead = "SELECT TOP (?) c.CheckId";
constexpr const char* FigureRead = "COUNT_BIG";
constexpr const char* OpenAlertsRead = "ORDER BY FiredUtc;";
constexpr const char* RecentAlertsRead = "FiredUtc >= ?";
// Every run that makes the store takes the base store's lock first.
constexpr const char* MakingTheStore = "N'wrenhold.store'";

Cell Time(std::chrono::system_clock::time_point utc) { return std::chrono::floor<sql::SqlTicks>(utc); }
Cell Text(std::string text) { return text; }
Cell Int(std::int64_t value) { return value; }
const Cell Null{};

sql::SqlReader MonitorRows(std::vector<std::vector<Cell>> rows) {
    return {{"MonitorId", "MonitorKey", "Project", "Name", "Kind", "Address", "Group", "FirstSeenUtc", "LastCheckedUtc",
             "LastState", "LastSummary", "LastBeatUtc", "LastBeatOk", "LastBeatFrom", "LastBeatMessage"},
            std::move(rows)};
}

// A stored monitor the collector last checked `age` before now and found in `state`.
std::vector<Cell> StoredMonitor(const std::string& project, const std::string& name, std::chrono::minutes age,
                                monitor::HealthState state) {
    return {Int(1), Text(ondrel::OndrelProject::KeyOf(project, name)), Text(project), Text(name), Int(0),
            Text("https://shop.example.test/"), Null, Time(Now - 720h), Time(Now - age),
            Int(static_cast<std::int64_t>(state)), Text("Stored summary."), Null, Null, Null, Null};
}

sql::SqlReader AlertRows(std::vector<std::vector<Cell>> rows) {
    return {{"AlertKey", "ServerKey", "Server", "Database", "Name", "Rule", "State", "WorstState", "Message", "FiredUtc",
             "UpdatedUtc", "LastSentUtc", "ResolvedUtc"},
            std::move(rows)};
}

// An open alert of the monitor with that key, fired and last changed that long before now.
std::vector<Cell> OpenAlert(const std::string& id, const std::string& key, monitor::HealthState state,
                            const std::string& message, std::chrono::minutes fired, std::chrono::minutes updated) {
    const std::string name = key.substr(key.find('|') + 1);
    return {Text("0f8fad5b-d9cb-469f-a165-7086772895" + id), Text(key), Text("shop.example.test"), Text(""), Text(name),
            Int(18), Int(static_cast<std::int64_t>(state)), Int(static_cast<std::int64_t>(state)), Text(message),
            Time(Now - fired), Time(Now - updated), Time(Now - fired), Null};
}

sql::SqlReader CheckRows(std::vector<std::vector<Cell>> rows) {
    return {{"CheckId", "CheckedUtc", "Location", "State", "Up", "ResponseMs", "DaysLeft", "Summary", "Error", "Details",
             "Maintenance"},
            std::move(rows)};
}

std::vector<Cell> StoredCheck(std::chrono::minutes age, Cell responseMs) {
    return {Int(1), Time(Now - age), Null, Int(0), Int(1), std::move(responseMs), Null, Text("Up"), Null, Null, Null};
}

class StoreRefreshTest : public MainViewModelFixture {
protected:
    // Lists the project "Shop" of the monitors Api and Web with a store of that sign-in.
    void ListShop(MonitorSignIn signIn) {
        ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web"), UrlMonitor("Api")}, {.Store = StoreOf(signIn)});
    }

    // A store whose tables are missing, as an empty database answers the run that makes them.
    void ScriptEmptyStore() const {
        sql_->Answer("sp_getapplock", monitor::testing::IntRows({0}));
        sql_->Answer("OBJECT_ID(N'wrenhold.StoreVersion')", monitor::testing::IntRows({4}));
        sql_->Answer("OBJECT_ID(N'wrenhold.OndrelVersion')", monitor::testing::IntRows({std::nullopt}));
    }

    // What the collector stored of Web (Api it never saw), two open alerts of Web, one of another
    // project, and Web's last hour.
    void ScriptShop() const {
        sql_->Answer(MonitorsRead, MonitorRows({StoredMonitor("Shop", "Web", 2min, monitor::HealthState::Critical)}));
        const std::vector<std::vector<Cell>> open{
            OpenAlert("01", "ondrel:shop|web", monitor::HealthState::Critical, "Web stopped answering.", 30min, 20min),
            OpenAlert("02", "ondrel:other|web", monitor::HealthState::Critical, "Another project's alert.", 25min, 1min),
            OpenAlert("03", "ondrel:shop|web", monitor::HealthState::Critical, "Web is down again.", 10min, 5min),
        };
        sql_->Answer(OpenAlertsRead, AlertRows(open));
        sql_->Answer(RecentAlertsRead, AlertRows({open[2], open[1], open[0]}));
        sql_->AnswerFor(HistoryRead, "ondrel:shop|web",
                        CheckRows({StoredCheck(5min, 300.0), StoredCheck(10min, Null), StoredCheck(20min, 100.0)}));
        sql_->AnswerFor(FigureRead, "ondrel:shop|web", sql::SqlReader({"Checks", "UpChecks"}, {{Int(4), Int(3)}}));
    }

    // The titles of the main window's alert rows, in order.
    std::vector<std::string> AlertMessages() {
        std::vector<std::string> messages;
        for (int i = 0; i < Model().Alerts()->count(); ++i) {
            messages.push_back(qobject_cast<AlertRowViewModel*>(Model().Alerts()->at(i))->Message().toStdString());
        }
        return messages;
    }
    void WaitForTheRead() {
        WaitFor([this] { return Model().Alerts()->count() > 0 || !Model().Error().isNull(); }, "the store's read");
    }
};

TEST_F(StoreRefreshTest, SelectingAProjectShowsWhatItsStoreHolds) {
    ListShop(MonitorSignIn::Windows);
    ScriptShop();

    Started();
    WaitForTheRead();

    EXPECT_TRUE(Model().Error().isNull()) << Model().Error().toStdString();
    // Api (row 0) was never stored and stays as it was.
    EXPECT_EQ(Row(0).Line(), QStringLiteral("Not checked yet"));
    EXPECT_EQ(Row(0).Ondrel(), QStringLiteral("No checks in 30 days"));
    // Of two alerts as severe as each other, the row shows the one that fired first.
    EXPECT_TRUE(Row(1).IsCritical());
    EXPECT_EQ(Row(1).Line(), QStringLiteral("Web stopped answering."));
    EXPECT_EQ(Row(1).When(), QStringLiteral("Seen by the collector 2 minutes ago"));
    EXPECT_EQ(Row(1).Ondrel(), QStringLiteral("75% up over 30 days"));
    // Only the project's alerts, the most recently changed first among equals.
    EXPECT_EQ(AlertMessages(), (std::vector<std::string>{"Web is down again.", "Web stopped answering."}));
    EXPECT_EQ(Model().Overview()->LatestAlerts()->count(), 2);
    const auto* group = qobject_cast<CardGroupViewModel*>(Model().Overview()->Groups()->at(0));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->CardList().size(), 2U);
    EXPECT_EQ(group->CardList()[1]->Points().size(), 2);
    EXPECT_EQ(group->CardList()[1]->Response(), QStringLiteral("300 ms"));
}

// What the reads of the stored monitors meet: SQL Server's error when the first opens the store,
// or at every read when it persists; then how often the store is made and the monitors are read,
// and whether the store's view shows.
struct MissingCase {
    const char* Name;
    int Number;
    bool Persists;
    std::size_t Makes;
    std::size_t Reads;
    bool Shown;
};

// Test names show the case's name.
void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.Name; }

class StoreRefreshMissingTest : public StoreRefreshTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(StoreRefreshMissingTest, AMissingTableOrColumnMakesTheStoreAndReadsOnceMore) {
    const MissingCase& c = GetParam();
    ListShop(MonitorSignIn::Windows);
    ScriptEmptyStore();
    ScriptShop();
    if (c.Persists) {
        sql_->Fail(MonitorsRead, SqlError(c.Number, "Invalid object name 'wrenhold.OndrelMonitor'."));
    } else {
        sql_->FailOpen("Shop", SqlError(c.Number, "Invalid object name 'wrenhold.OndrelMonitor'."));
    }

    Started();
    WaitForTheRead();

    EXPECT_EQ(Statements(MakingTheStore), c.Makes);
    EXPECT_EQ(Statements(MonitorsRead), c.Reads);
    if (c.Shown) {
        EXPECT_TRUE(Model().Error().isNull()) << Model().Error().toStdString();
        EXPECT_EQ(AlertMessages().size(), 2U);
        EXPECT_TRUE(Row(1).IsCritical());
    } else {
        EXPECT_TRUE(Model().Error().startsWith(QStringLiteral("The history store could not be read: ")))
            << Model().Error().toStdString();
        EXPECT_TRUE(Model().Alerts()->empty());
        EXPECT_EQ(Row(1).Line(), QStringLiteral("Not checked yet"));
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, StoreRefreshMissingTest,
                         ::testing::Values(MissingCase{"MissingTable", 208, false, 1, 1, true},
                                           MissingCase{"MissingColumn", 207, false, 1, 1, true},
                                           MissingCase{"StillMissingOnceMade", 208, true, 1, 2, false},
                                           MissingCase{"OtherError", 245, false, 0, 0, false}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

struct ReadingCase {
    const char* Name;
    MonitorSignIn SignIn;
    bool Fails;
    const char* AlertsNote;
    const char* NoteEnd;
};

// Test names show the case's name.
void PrintTo(const ReadingCase& c, std::ostream* out) { *out << c.Name; }

class StoreRefreshReadingTest : public StoreRefreshTest, public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(StoreRefreshReadingTest, TheOverviewSaysHowFarTheStoreWasRead) {
    const ReadingCase& c = GetParam();
    if (c.Fails) sql_->FailOpen("Shop", SqlError(245, "Unable to connect."), 10);
    sql_->Answer(MonitorsRead, MonitorRows({}));
    sql_->Answer(OpenAlertsRead, AlertRows({}));
    sql_->Answer(RecentAlertsRead, AlertRows({}));
    sql_->Answer(HistoryRead, CheckRows({}));
    sql_->Answer(FigureRead, sql::SqlReader({"Checks", "UpChecks"}, {{Int(0), Int(0)}}));
    ListShop(c.SignIn);

    MainViewModel& model = Started();
    const OverviewViewModel& overview = *model.Overview();
    if (c.SignIn == MonitorSignIn::Windows) {
        WaitFor([&] { return !model.Error().isNull() || overview.AlertsNote().startsWith(QStringLiteral("No alerts")); },
                "the store's read");
    }
    Settle();

    EXPECT_TRUE(overview.HasAlerts());
    EXPECT_TRUE(overview.NoAlerts());
    EXPECT_EQ(overview.AlertsNote(), QString::fromUtf8(c.AlertsNote));
    EXPECT_TRUE(overview.Note().endsWith(QString::fromUtf8(c.NoteEnd))) << overview.Note().toStdString();
    EXPECT_EQ(model.Error().isNull(), !c.Fails) << model.Error().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Reads, StoreRefreshReadingTest,
    ::testing::Values(ReadingCase{"PasswordNotGiven", MonitorSignIn::SqlLogin, false,
                                  "Not read yet: Refresh reads the alerts from the history store.",
                                  "The history store has not been read yet: Refresh reads it."},
                      ReadingCase{"ReadFailed", MonitorSignIn::Windows, true,
                                  "The alerts could not be read; the error line says why.",
                                  "The history store could not be read; Refresh tries again."},
                      ReadingCase{"ReadWithoutAlerts", MonitorSignIn::Windows, false, "No alerts in the last 24 hours.",
                                  "Click a monitor for its checks."}),
    [](const auto& tested) { return std::string(tested.param.Name); });

TEST_F(StoreRefreshTest, AReadThatAnotherSelectionOvertookShowsNothing) {
    // Shop's store signs in by Entra: its read waits for the account, which the test holds.
    wrenhold::testing::Gate account;
    accountGate_ = &account;
    ListShop(MonitorSignIn::Entra);
    ListProject("office.ondrel.json", "Office", {UrlMonitor("Printer")}, {.Store = StoreOf(MonitorSignIn::Windows)});
    ScriptShop();
    sql_->Answer(MonitorsRead, MonitorRows({StoredMonitor("Office", "Printer", 1min, monitor::HealthState::Warning)}));
    const std::vector<Cell> printerAlert =
        OpenAlert("04", "ondrel:office|printer", monitor::HealthState::Warning, "Out of paper.", 3min, 3min);
    sql_->Answer(OpenAlertsRead, AlertRows({printerAlert}));
    sql_->Answer(RecentAlertsRead, AlertRows({printerAlert}));

    MainViewModel& model = Started();
    ASSERT_EQ(model.SelectedProject(), &Entry(0));
    model.SetSelectedProject(&Entry(1));
    WaitForTheRead();
    ASSERT_EQ(AlertMessages(), std::vector<std::string>{"Out of paper."});

    // Shop's read goes on now and reads its store, but Office stays on show.
    const std::size_t before = Statements(OpenAlertsRead);
    sql_->Answer(OpenAlertsRead, AlertRows({OpenAlert("01", "ondrel:shop|web", monitor::HealthState::Critical,
                                                      "Web stopped answering.", 30min, 20min)}));
    account.Open();
    WaitFor([&] { return Statements(OpenAlertsRead) > before; }, "Shop's read");
    Settle();

    EXPECT_EQ(AlertMessages(), std::vector<std::string>{"Out of paper."});
    EXPECT_EQ(Row(0).Line(), QStringLiteral("Out of paper."));
    EXPECT_EQ(Model().Overview()->LatestAlerts()->count(), 1);
    EXPECT_TRUE(Model().Error().isNull()) << Model().Error().toStdString();
}

TEST_F(StoreRefreshTest, ASqlLoginsPasswordIsAskedOnlyByRefreshAndOnlyOnce) {
    ListShop(MonitorSignIn::SqlLogin);
    ScriptShop();

    MainViewModel& model = Started();
    Settle();
    EXPECT_TRUE(windows_.Asked.empty()) << "selecting a project asked for a password";
    EXPECT_TRUE(sql_->Calls().empty()) << "the store was read without its password";

    windows_.Answers.push_back(SqlPasswordAnswer{.Password = "secret", .Remember = false});
    AsyncCommand* refresh = model.RefreshCommand();
    refresh->execute();
    WaitFor([&] { return !refresh->isRunning(); }, "the refresh");
    refresh->execute();
    WaitFor([&] { return !refresh->isRunning(); }, "the second refresh");

    ASSERT_EQ(windows_.Asked.size(), 1U);
    EXPECT_EQ(windows_.Asked[0], (ScriptedWindows::Question{"sql01", "ops", std::nullopt}));
    EXPECT_EQ(Statements(MonitorsRead), 2U);
    EXPECT_EQ(AlertMessages().size(), 2U);
    EXPECT_TRUE(model.Error().isNull()) << model.Error().toStdString();
}

TEST_F(StoreRefreshTest, CancellingThePasswordQuestionReadsNothing) {
    ListShop(MonitorSignIn::SqlLogin);
    MainViewModel& model = Started();
    windows_.Answers.push_back(std::nullopt);

    AsyncCommand* refresh = model.RefreshCommand();
    refresh->execute();
    WaitFor([&] { return !refresh->isRunning(); }, "the refresh");

    EXPECT_EQ(windows_.Asked.size(), 1U);
    EXPECT_TRUE(sql_->Calls().empty());
    EXPECT_TRUE(model.Error().isNull()) << model.Error().toStdString();
}

TEST_F(StoreRefreshTest, AProjectWithoutAStoreReadsNothingAndShowsNoAlertColumn) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")});

    MainViewModel& model = Started();
    Await(model.RefreshCoreAsync(true));

    EXPECT_TRUE(sql_->Calls().empty());
    EXPECT_TRUE(windows_.Asked.empty());
    EXPECT_FALSE(model.Overview()->HasAlerts());
    EXPECT_TRUE(model.Error().isNull());
}

}  // namespace
}  // namespace wrenhold::desktop::testing
