#include "app/ViewModels/MonitorViewModel.h"

#include "app/FixedCulture.h"
#include "app/Services/OndrelServices.h"
#include "app/Services/ProjectStore.h"
#include "app/Services/ServicesTesting.h"
#include "app/ViewModels/IncidentRowViewModel.h"
#include "app/Views/OndrelWords.h"
#include "common/Commands/AsyncCommand.h"
#include "common/Dialogs/IDialogService.h"
#include "common/Settings/SettingsStore.h"
#include "core/runtime/Runtime.h"
#include "engine/project/OndrelException.h"
#include "monitor/MonitorException.h"
#include "monitor/MonitorSqlServices.h"
#include "monitor/SqlPasswordRequiredException.h"
#include "qtsupport/EventLoop.h"
#include "qtsupport/Gate.h"
#include "support/MemorySecretStore.h"
#include "support/ScriptedSqlService.h"
#include "support/StoreFailures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace wrenhold::desktop::testing {
namespace {

using namespace std::chrono;
using Cell = sql::SqlReader::Cell;
using monitor::HealthState;
using monitor::MonitorSignIn;
using monitor::WatchedServer;
using monitor::testing::ScriptedSqlService;
using monitor::testing::SqlCall;
using monitor::testing::SqlError;
using ondrel::OndrelCheck;
using ondrel::OndrelMonitor;
using ondrel::OndrelProject;

const system_clock::time_point Now = sys_days{2026y / December / 17} + 9h;

constexpr const char* HistoryRead = "SELECT TOP (?) c.CheckId";
constexpr const char* FigureRead = "COUNT_BIG";
constexpr const char* WindowRead = "FROM wrenhold.OndrelMaintenance";
constexpr const char* StoreLock = "sp_getapplock";

class NoDialogs final : public IDialogService {
public:
    QCoro::Task<bool> ConfirmAsync(QString, QString) override {
        ADD_FAILURE() << "The page asked a question.";
        co_return false;
    }
};

WatchedServer StoreServer(MonitorSignIn signIn = MonitorSignIn::Windows) {
    WatchedServer server;
    server.Name = "History store";
    server.Target = {.Server = "sql01",
                     .Database = "Shop",
                     .SignIn = signIn == MonitorSignIn::SqlLogin ? sql::SqlSignIn::SqlLogin : sql::SqlSignIn::Windows,
                     .TrustServerCertificate = false,
                     .UserName = signIn == MonitorSignIn::SqlLogin ? std::optional<std::string>("ops") : std::nullopt};
    server.SignIn = signIn;
    return server;
}

OndrelMonitor Web() { return {.Name = "web", .Address = "https://shop.example.test/"}; }

OndrelProject ProjectWith(std::optional<WatchedServer> store, std::vector<OndrelMonitor> monitors = {Web()}) {
    OndrelProject project;
    project.Path = "/srv/Shop.ondrel.json";
    project.Name = "Shop";
    project.Store = std::move(store);
    project.Monitors = std::move(monitors);
    return project;
}

OndrelCheck CheckAt(system_clock::time_point at, HealthState state, bool up, std::optional<double> responseMs,
                    std::string summary = "Answered 200 OK.") {
    return {.Monitor = Web(), .CheckedUtc = at, .State = state, .Up = up, .Summary = std::move(summary),
            .ResponseMs = responseMs};
}

Cell Time(system_clock::time_point utc) { return floor<sql::SqlTicks>(utc); }
Cell Text(std::string text) { return text; }

// One stored check row: its id, time, location, state, up and response time.
std::vector<Cell> Stored(std::int64_t id, system_clock::time_point at, std::optional<std::string> location,
                         HealthState state, bool up, std::optional<double> responseMs) {
    return {id,
            Time(at),
            location ? Cell(*location) : Cell(),
            std::int64_t{static_cast<std::int32_t>(state)},
            std::int64_t{up ? 1 : 0},
            responseMs ? Cell(*responseMs) : Cell(),
            Cell(),
            Text("Stored " + std::to_string(id)),
            Cell(),
            Cell(),
            Cell()};
}

sql::SqlReader CheckRows(std::vector<std::vector<Cell>> rows) {
    return {{"CheckId", "CheckedUtc", "Location", "State", "Up", "ResponseMs", "DaysLeft", "Summary", "Error",
             "Details", "Maintenance"},
            std::move(rows)};
}

// The page's latest check, which the test expects there.
const CheckRowViewModel& LatestOf(const MonitorViewModel& page) {
    const CheckRowViewModel* latest = page.Latest();
    if (latest == nullptr) throw std::logic_error("The page shows no latest check.");
    return *latest;
}

// A task that gives a value when the wrapped one ends, for Start and Finish.
QCoro::Task<bool> Ended(QCoro::Task<> task) {
    co_await std::move(task);
    co_return true;
}

sql::SqlReader Figure(std::int64_t checks, std::int64_t up) {
    return {{"Checks", "UpChecks"}, {{checks, up}}};
}

class MonitorViewModelTest : public ::testing::Test {
protected:
    OndrelServicesParts Parts() {
        return {.Account = [](core::CancelToken) -> QCoro::Task<std::shared_ptr<core::identity::ITokenCredential>> {
                    ADD_FAILURE() << "The account was asked for a credential.";
                    co_return std::shared_ptr<core::identity::ITokenCredential>();
                },
                .Settings = settings_,
                .Projects = projects_,
                .Sql = [this](std::shared_ptr<core::identity::ITokenCredential>)
                    -> std::shared_ptr<monitor::ISqlService> { return sql_; },
                .ManagedIdentitySql = [] { return std::unique_ptr<monitor::MonitorSqlServices>(); },
                .Dialogs = dialogs_,
                .Windows = windows_,
                .SqlPasswords = passwords_,
                .AlertSecrets = alertSecrets_,
                .OndrelSecrets = ondrelSecrets_,
                .Secrets = *secrets_,
                .Runtime = runtime_,
                .RdapBase = "http://127.0.0.1:9/domain/",
                .Clock = [] { return Now; },
                .ProbeOverride = [this](const OndrelMonitor& monitor,
                                        core::CancelToken) -> boost::asio::awaitable<OndrelCheck> {
                    probed_.push_back(monitor.Name);
                    if (probes_.empty()) throw std::runtime_error("The test gave no check.");
                    OndrelCheck check = probes_.front();
                    probes_.pop_front();
                    co_return check;
                }};
    }

    std::unique_ptr<MonitorViewModel> Page(OndrelProject project, OndrelMonitor monitor = Web()) {
        return std::make_unique<MonitorViewModel>(
            hub_, std::move(project), std::move(monitor), [this](const OndrelCheck& check) { called_.push_back(check); },
            [this] { return now_; });
    }

    // Runs the command and waits until its run has ended.
    static void Run(AsyncCommand& command) {
        ASSERT_TRUE(command.canExecute());
        command.execute();
        ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return !command.isRunning(); }));
    }

    std::vector<SqlCall> HistoryReads() const {
        std::vector<SqlCall> reads;
        for (const SqlCall& call : sql_->Statements()) {
            if (call.Text.find(HistoryRead) != std::string::npos) reads.push_back(call);
        }
        return reads;
    }
    std::size_t Ensures() const {
        std::size_t count = 0;
        for (const SqlCall& call : sql_->Statements()) {
            if (call.Text.find("N'wrenhold.store'") != std::string::npos) ++count;
        }
        return count;
    }
    // A store without tables answers the making of them as an empty database does.
    void ScriptEmptyStore() const {
        sql_->Answer(StoreLock, monitor::testing::IntRows({0}));
        sql_->Answer("OBJECT_ID(N'wrenhold.StoreVersion')", monitor::testing::IntRows({4}));
        sql_->Answer("OBJECT_ID(N'wrenhold.OndrelVersion')", monitor::testing::IntRows({std::nullopt}));
    }

    static std::vector<QString> Summaries(MonitorViewModel& page) {
        std::vector<QString> summaries;
        for (int i = 0; i < page.Checks()->count(); ++i) {
            summaries.push_back(static_cast<CheckRowViewModel*>(page.Checks()->at(i))->Summary());
        }
        return summaries;
    }

    wrenhold::testing::FixedCulture culture_{QLocale(QLocale::English, QLocale::UnitedStates)};
    wrenhold::testing::TempFolder folder_;
    core::Runtime runtime_;
    SettingsStore settings_{folder_.Path() / "desktop.json"};
    ProjectStore projects_{folder_.Path() / "ondrel-desktop.json"};
    NoDialogs dialogs_;
    ScriptedWindows windows_;
    std::shared_ptr<wrenhold::testing::MemorySecretStore> secrets_ =
        std::make_shared<wrenhold::testing::MemorySecretStore>();
    monitor::SqlPasswords passwords_{secrets_};
    monitor::alerts::AlertSecrets alertSecrets_{secrets_};
    ondrel::OndrelSecrets ondrelSecrets_{*secrets_};
    std::shared_ptr<ScriptedSqlService> sql_ = std::make_shared<ScriptedSqlService>();
    std::deque<OndrelCheck> probes_;
    std::vector<std::string> probed_;
    std::vector<OndrelCheck> called_;
    system_clock::time_point now_ = Now;
    OndrelServices hub_{Parts()};
};

TEST_F(MonitorViewModelTest, ANewPageShowsThatNothingWasReadOrCheckedYet) {
    const auto page = Page(ProjectWith(std::nullopt));

    EXPECT_EQ(page->OndrelDay(), "-");
    EXPECT_EQ(page->OndrelMonth(), "-");
    EXPECT_EQ(page->OndrelDayNote(), "No history store");
    EXPECT_EQ(page->OndrelMonthNote(), "No history store");
    EXPECT_EQ(page->ReportsNote(), "The reports need the history store.");
    EXPECT_EQ(page->IncidentsNote(), "Incidents need the history store.");
    EXPECT_EQ(page->HistoryHours(), 2);
    EXPECT_EQ(page->MaintenanceLength(), 1);
    EXPECT_EQ(page->HourChoices().at(page->HistoryHours()), "24 hours");
    EXPECT_EQ(page->MaintenanceChoices().at(page->MaintenanceLength()), "1 hour");
    EXPECT_FALSE(page->HasLatest());
    EXPECT_FALSE(page->HasHistory());
    EXPECT_FALSE(page->NoChecks());
    EXPECT_FALSE(page->State().has_value());
    EXPECT_TRUE(page->Error().isNull());
    EXPECT_TRUE(page->Message().isNull());
    EXPECT_EQ(page->MaintenanceNote(), "Not in maintenance. Plan a window in the project file's \"maintenance\".");
    EXPECT_TRUE(sql_->Calls().empty());  // nothing is read when the page is made
}

TEST_F(MonitorViewModelTest, TheScheduleSentenceSaysHowTheMonitorIsChecked) {
    struct Case {
        const char* Name;
        OndrelMonitor Monitor;
        const char* Sentence;
    };
    const std::vector<Case> cases{
        {"a url", Web(), "Checked every minute, 30 seconds timeout, slow past 2,000 ms"},
        {"never slow",
         {.Name = "db", .Kind = ondrel::OndrelKind::Port, .IntervalSeconds = 300, .TimeoutSeconds = 1, .SlowMs = 0},
         "Checked every 5 minutes, 1 second timeout"},
        {"a host", {.Name = "box", .Kind = ondrel::OndrelKind::Host, .GraceMinutes = 1},
         "Reports every minute, 1 minute grace, judged every minute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Page(ProjectWith(std::nullopt, {c.Monitor}), c.Monitor)->Schedule(), c.Sentence);
    }
}

TEST_F(MonitorViewModelTest, CheckNowWordsTheResultAndHandsTheCheckOn) {
    struct Case {
        const char* Name;
        OndrelCheck Check;
        QString Message;
        QString Error;
    };
    const std::vector<Case> cases{
        {"fine", CheckAt(Now, HealthState::Ok, true, 120), "web is fine: Answered 200 OK.", {}},
        {"slow", CheckAt(Now, HealthState::Warning, true, 2500, "Slow."), {}, "web is warning: Slow."},
        {"down", CheckAt(Now, HealthState::Critical, false, std::nullopt, "No answer."), {}, "web is down: No answer."},
        {"failed", CheckAt(Now, HealthState::Failed, false, std::nullopt, "No probe."), {}, "web is failed: No probe."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        called_.clear();
        probes_ = {c.Check};
        const auto page = Page(ProjectWith(std::nullopt));
        QSignalSpy busy(page.get(), &MonitorViewModel::isBusyChanged);

        Run(*page->CheckNowCommand());

        EXPECT_EQ(page->Message(), c.Message);
        EXPECT_EQ(page->Error(), c.Error);
        EXPECT_EQ(page->Message().isNull(), c.Message.isNull());
        EXPECT_EQ(page->Error().isNull(), c.Error.isNull());
        ASSERT_EQ(called_.size(), 1U);
        EXPECT_EQ(called_[0], c.Check);
        ASSERT_EQ(page->Checks()->count(), 1);
        EXPECT_EQ(page->Latest(), page->Checks()->at(0));
        EXPECT_TRUE(LatestOf(*page).Here());
        EXPECT_EQ(page->State(), c.Check.State);
        EXPECT_TRUE(page->HasHistory());
        EXPECT_FALSE(page->IsBusy());
        EXPECT_TRUE(page->Doing().isNull());
        EXPECT_EQ(busy.count(), 2);  // busy while the check ran, and no longer
    }
    EXPECT_EQ(probed_, std::vector<std::string>(cases.size(), "web"));
}

TEST_F(MonitorViewModelTest, ChecksMadeHereGiveTheAvailabilityOfAPageWithoutAStore) {
    const auto page = Page(ProjectWith(std::nullopt));

    page->ShowCheck(CheckAt(Now - 3min, HealthState::Ok, true, 100));
    page->ShowCheck(CheckAt(Now - 2min, HealthState::Failed, false, std::nullopt));
    page->ShowCheck(CheckAt(Now - 1min, HealthState::Critical, false, std::nullopt));

    EXPECT_EQ(page->OndrelDay(), "50%");
    EXPECT_EQ(page->OndrelDayNote(), "2 checks, 1 down here");
    EXPECT_EQ(page->OndrelMonth(), "-");
    EXPECT_EQ(page->OndrelMonthNote(), "No history store");
    // The newest is on top and is the latest; one response time draws no chart yet.
    EXPECT_EQ(page->Latest(), page->Checks()->at(0));
    EXPECT_EQ(LatestOf(*page).CheckedUtc(), Now - 1min);
    EXPECT_FALSE(page->HasChart());
    EXPECT_EQ(page->ChartNote(), "1 check over 24 hours, from 100 ms to 100 ms, 100 ms last");
}

TEST_F(MonitorViewModelTest, TheChartNoteNamesTheSpanAndTheRangeOfResponseTimes) {
    const auto page = Page(ProjectWith(std::nullopt));
    page->ShowCheck(CheckAt(Now - 3min, HealthState::Ok, true, 300));
    page->ShowCheck(CheckAt(Now - 2min, HealthState::Ok, true, 1250.5));
    page->ShowCheck(CheckAt(Now - 1min, HealthState::Ok, true, 80));

    EXPECT_TRUE(page->HasChart());
    ASSERT_EQ(page->ChartPoints().size(), 3);
    EXPECT_DOUBLE_EQ(page->ChartPoints().first().x(), 0.0);  // oldest first
    EXPECT_DOUBLE_EQ(page->ChartPoints().last().x(), 1.0);
    EXPECT_EQ(page->ChartNote(), "3 checks over 24 hours, from 80 ms to 1,250 ms, 80 ms last");
}

TEST_F(MonitorViewModelTest, AChartWithoutResponseTimesSaysWhyByKind) {
    struct Case {
        const char* Name;
        ondrel::OndrelKind Kind;
        const char* Note;
    };
    const std::vector<Case> cases{
        {"a url", ondrel::OndrelKind::Url, "No response times yet."},
        {"a heartbeat", ondrel::OndrelKind::Heartbeat,
         "A heartbeat has no response time: the chart shows the calls it had."},
        {"a host", ondrel::OndrelKind::Host,
         "A host has no response time: its CPU, memory and disk are charted above."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const OndrelMonitor monitor{.Name = "web", .Kind = c.Kind};
        const auto page = Page(ProjectWith(std::nullopt, {monitor}), monitor);
        EXPECT_EQ(page->ChartNote(), "");
        page->ShowCheck(CheckAt(Now, HealthState::Critical, false, std::nullopt));
        EXPECT_EQ(page->ChartNote(), c.Note);
        EXPECT_FALSE(page->HasChart());
    }
}

TEST_F(MonitorViewModelTest, TheBusyWrapperWordsEachFailureOnTheErrorLine) {
    struct Case {
        const char* Name;
        std::exception_ptr Failure;
        QString Error;
    };
    const std::vector<Case> cases{
        {"the project model's", std::make_exception_ptr(ondrel::OndrelException("The store is gone.")),
         "The store is gone."},
        {"the monitoring core's", std::make_exception_ptr(monitor::MonitorException("The service is stopped.")),
         "The service is stopped."},
        {"a refused password",
         std::make_exception_ptr(monitor::SqlPasswordRequiredException("sql01", "ops", true)),
         "SQL Server refused the password for ops on sql01. Read again to type it."},
        {"a missing password",
         std::make_exception_ptr(monitor::SqlPasswordRequiredException("sql01", "ops", false)),
         "The password for ops on sql01 is needed. Read again to type it."},
        {"any other", std::make_exception_ptr(std::runtime_error("Disk full.")), "Disk full."},
    };
    const auto page = Page(ProjectWith(std::nullopt));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        wrenhold::testing::Gate gate;
        const auto run = Start(Ended(page->ChangeAsync(QStringLiteral("Working"), [&]() -> QCoro::Task<> {
            return [](wrenhold::testing::Gate& held, std::exception_ptr failure) -> QCoro::Task<> {
                co_await held.PassAsync();
                std::rethrow_exception(failure);
            }(gate, c.Failure);
        })));
        EXPECT_TRUE(page->IsBusy());
        EXPECT_EQ(page->Doing(), "Working");
        EXPECT_FALSE(page->CheckNowCommand()->canExecute());
        EXPECT_FALSE(page->ReadHistoryCommand()->canExecute());

        gate.Open();
        Finish(run);

        EXPECT_EQ(page->Error(), c.Error);
        EXPECT_FALSE(page->IsBusy());
        EXPECT_TRUE(page->Doing().isNull());
        EXPECT_TRUE(page->CheckNowCommand()->canExecute());
    }
}

TEST_F(MonitorViewModelTest, TheBusyWrapperClearsTheLinesOfTheLastRun) {
    const auto page = Page(ProjectWith(std::nullopt));
    probes_ = {CheckAt(Now, HealthState::Critical, false, std::nullopt, "No answer.")};
    Run(*page->CheckNowCommand());
    ASSERT_FALSE(page->Error().isNull());

    Finish(Start(Ended(page->ChangeAsync(QStringLiteral("Working"), [] { return []() -> QCoro::Task<> { co_return; }(); }))));

    EXPECT_TRUE(page->Error().isNull());
    EXPECT_TRUE(page->Message().isNull());
}

TEST_F(MonitorViewModelTest, ReadingTheHistoryShowsTheStoredChecksAndTheirAvailability) {
    sql_->Answer(HistoryRead, CheckRows({
                                  Stored(3, Now - 2min, "Oslo", HealthState::Ok, true, 210),
                                  Stored(2, Now - 3min, "Bergen", HealthState::Critical, false, std::nullopt),
                                  Stored(1, Now - 4min, "oslo", HealthState::Ok, true, 190),
                              }));
    sql_->Answer(FigureRead, Figure(4, 3));
    const auto page = Page(ProjectWith(StoreServer()));

    Run(*page->ReadHistoryCommand());

    EXPECT_TRUE(page->Error().isNull()) << page->Error().toStdString();
    EXPECT_EQ(Summaries(*page), (std::vector<QString>{"Stored 3", "Stored 2", "Stored 1"}));
    // No location is set for the project, and every stored check has one: the newest is the latest.
    EXPECT_EQ(page->Latest(), page->Checks()->at(0));
    EXPECT_EQ(page->State(), HealthState::Ok);
    EXPECT_EQ(page->OndrelDay(), "75%");
    EXPECT_EQ(page->OndrelDayNote(), "4 checks, 1 down");
    EXPECT_EQ(page->OndrelMonth(), "75%");
    // Two locations, each with its newest check.
    ASSERT_EQ(page->Locations()->count(), 2);
    EXPECT_EQ(static_cast<CheckRowViewModel*>(page->Locations()->at(0))->Summary(), "Stored 3");
    EXPECT_EQ(static_cast<CheckRowViewModel*>(page->Locations()->at(1))->Summary(), "Stored 2");
    EXPECT_EQ(page->ChartNote(), "2 checks over 24 hours, from 190 ms to 210 ms, 210 ms last");
    EXPECT_TRUE(page->HasHistory());
    EXPECT_EQ(page->IncidentsNote(), "No incidents about this monitor are open or were resolved in the last 30 days.");
    EXPECT_EQ(page->MaintenanceNote(), "Not in maintenance. Start a window here while you work on it, so no alert opens.");

    // The span ends a minute after now, and starts 24 hours before it; at most 500 checks.
    const std::vector<SqlCall> reads = HistoryReads();
    ASSERT_EQ(reads.size(), 1U);
    ASSERT_EQ(reads[0].Parameters.size(), 4U);
    EXPECT_EQ(std::get<std::int64_t>(reads[0].Parameters[0].Get()), 500);
    EXPECT_EQ(std::get<std::string>(reads[0].Parameters[1].Get()), "ondrel:shop|web");
    EXPECT_EQ(std::get<sql::SqlDateTime>(reads[0].Parameters[2].Get()), floor<sql::SqlTicks>(Now - 24h));
    EXPECT_EQ(std::get<sql::SqlDateTime>(reads[0].Parameters[3].Get()), floor<sql::SqlTicks>(Now + 1min));
}

TEST_F(MonitorViewModelTest, TheLatestCheckIsTheNewestFromHereOrFromTheProjectsLocation) {
    struct Case {
        const char* Name;
        std::optional<std::string> ProjectLocation;
        bool CheckedHere;
        QString Latest;
    };
    const std::vector<Case> cases{
        {"made here", std::nullopt, true, "Made here"},
        {"without a location", std::nullopt, false, "Stored 2"},
        {"the project's location in another case", "BERGEN", false, "Stored 1"},
        {"a location no check has", "Tromsø", false, "Stored 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        sql_ = std::make_shared<ScriptedSqlService>();
        sql_->Answer(HistoryRead, CheckRows({
                                      Stored(3, Now - 2min, "Oslo", HealthState::Critical, false, std::nullopt),
                                      Stored(2, Now - 3min, std::nullopt, HealthState::Warning, true, 10),
                                      Stored(1, Now - 4min, "Bergen", HealthState::Ok, true, 10),
                                  }));
        OndrelProject project = ProjectWith(StoreServer());
        project.Settings.Location = c.ProjectLocation;
        const auto page = Page(project);
        if (c.CheckedHere) page->ShowCheck(CheckAt(Now - 1min, HealthState::Ok, true, 5, "Made here"));

        Run(*page->ReadHistoryCommand());

        ASSERT_TRUE(page->HasLatest());
        EXPECT_EQ(LatestOf(*page).Summary(), c.Latest);
        EXPECT_EQ(page->State(), LatestOf(*page).State());
    }
}

TEST_F(MonitorViewModelTest, ChecksMadeHereStayOnlyWhileNewerThanTheStoresAndInsideTheSpan) {
    sql_->Answer(HistoryRead, CheckRows({Stored(1, Now - 10min, std::nullopt, HealthState::Ok, true, 100)}));
    const auto page = Page(ProjectWith(StoreServer()));
    page->ShowCheck(CheckAt(Now - 25h, HealthState::Ok, true, 1, "Before the span"));
    page->ShowCheck(CheckAt(Now - 10min - 1s, HealthState::Ok, true, 2, "Before the store's newest"));
    page->ShowCheck(CheckAt(Now - 10min, HealthState::Ok, true, 3, "As old as the store's newest"));
    page->ShowCheck(CheckAt(Now - 5min, HealthState::Ok, true, 4, "After the store's newest"));
    page->ShowCheck(CheckAt(Now - 1min, HealthState::Critical, false, std::nullopt, "Newest"));
    QSignalSpy reset(page->Checks(), &QAbstractItemModel::modelReset);

    Run(*page->ReadHistoryCommand());

    EXPECT_EQ(Summaries(*page), (std::vector<QString>{"Newest", "After the store's newest", "Stored 1"}));
    EXPECT_EQ(LatestOf(*page).Summary(), "Newest");
    EXPECT_TRUE(LatestOf(*page).Here());
    EXPECT_GT(reset.count(), 0);
    // Another read keeps them while the collector has stored nothing newer.
    Run(*page->ReadHistoryCommand());
    EXPECT_EQ(Summaries(*page), (std::vector<QString>{"Newest", "After the store's newest", "Stored 1"}));
}

TEST_F(MonitorViewModelTest, AStoreWithoutItsTablesOrColumnsIsMadeAndReadOnceMore) {
    for (const int number : {208, 207}) {
        SCOPED_TRACE(number);
        sql_ = std::make_shared<ScriptedSqlService>();
        ScriptEmptyStore();
        sql_->Answer(HistoryRead, CheckRows({Stored(1, Now - 10min, std::nullopt, HealthState::Ok, true, 100)}));
        sql_->FailOpen("Shop", SqlError(number, "Invalid name."));
        const auto page = Page(ProjectWith(StoreServer()));

        Run(*page->ReadHistoryCommand());

        EXPECT_TRUE(page->Error().isNull()) << page->Error().toStdString();
        EXPECT_EQ(Ensures(), 1U);
        EXPECT_EQ(HistoryReads().size(), 1U);  // the first read failed when it opened its connection
        EXPECT_EQ(Summaries(*page), std::vector<QString>{"Stored 1"});
    }
}

TEST_F(MonitorViewModelTest, OnlyTheFirstMissingTableIsMadeAndOtherFailuresEndOnTheErrorLine) {
    struct Case {
        const char* Name;
        int Number;
        std::size_t Ensures;
        std::size_t Reads;
        const char* Error;
    };
    const std::vector<Case> cases{
        {"a table still missing after making the store", 208, 1, 2, "The history store in Shop has not been made yet."},
        {"another error", 245, 0, 1, "Could not read the history in the history store: Conversion failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        sql_ = std::make_shared<ScriptedSqlService>();
        ScriptEmptyStore();
        sql_->Fail(HistoryRead, SqlError(c.Number, "Conversion failed."));
        const auto page = Page(ProjectWith(StoreServer()));
        page->ShowCheck(CheckAt(Now, HealthState::Ok, true, 5, "Made here"));

        Run(*page->ReadHistoryCommand());

        EXPECT_EQ(page->Error(), c.Error);
        EXPECT_EQ(Ensures(), c.Ensures);
        EXPECT_EQ(HistoryReads().size(), c.Reads);
        EXPECT_EQ(Summaries(*page), std::vector<QString>{"Made here"});  // what was shown stays
        EXPECT_FALSE(page->IsBusy());
    }
}

TEST_F(MonitorViewModelTest, AMissingPasswordIsWordedWithItsLoginAndServer) {
    sql_->FailOpen("Shop", std::make_exception_ptr(monitor::SqlPasswordRequiredException("sql01", "ops", true)));
    const auto page = Page(ProjectWith(StoreServer()));

    Run(*page->ReadHistoryCommand());

    EXPECT_EQ(page->Error(), "SQL Server refused the password for ops on sql01. Read again to type it.");
    EXPECT_EQ(Ensures(), 0U);
}

TEST_F(MonitorViewModelTest, ACancelledPasswordQuestionReadsNothingAndSaysNothing) {
    windows_.Answers = {std::nullopt};
    const auto page = Page(ProjectWith(StoreServer(MonitorSignIn::SqlLogin)));

    Run(*page->ReadHistoryCommand());

    ASSERT_EQ(windows_.Asked.size(), 1U);
    EXPECT_EQ(windows_.Asked[0].Server, "sql01");
    EXPECT_EQ(windows_.Asked[0].UserName, "ops");
    EXPECT_TRUE(sql_->Calls().empty());
    EXPECT_TRUE(page->Error().isNull());
    EXPECT_TRUE(page->Message().isNull());
    EXPECT_FALSE(page->HasHistory());
}

TEST_F(MonitorViewModelTest, AChangeOfSpanReadsAgainOnlyWhenItCanWithoutAsking) {
    // No store, a busy page and an unknown SQL login read nothing and ask nothing.
    const auto withoutStore = Page(ProjectWith(std::nullopt));
    withoutStore->SetHistoryHours(1);

    const auto sqlLogin = Page(ProjectWith(StoreServer(MonitorSignIn::SqlLogin)));
    sqlLogin->SetHistoryHours(1);

    const auto busy = Page(ProjectWith(StoreServer()));
    wrenhold::testing::Gate gate;
    const auto run = Start(Ended(busy->ChangeAsync(QStringLiteral("Working"), [&gate] { return gate.PassAsync(); })));
    busy->SetHistoryHours(1);
    gate.Open();
    Finish(run);
    wrenhold::testing::ProcessEventsUntil([] { return false; }, 50ms);

    EXPECT_TRUE(sql_->Calls().empty());
    EXPECT_TRUE(windows_.Asked.empty());

    // A known login reads the new span at once.
    passwords_.Set("sql01", "ops", "secret", false);
    sqlLogin->SetHistoryHours(4);
    ASSERT_TRUE(sqlLogin->ReadHistoryCommand()->isRunning());
    ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return !sqlLogin->ReadHistoryCommand()->isRunning(); }));
    const std::vector<SqlCall> reads = HistoryReads();
    ASSERT_EQ(reads.size(), 1U);
    EXPECT_EQ(std::get<sql::SqlDateTime>(reads[0].Parameters[2].Get()), floor<sql::SqlTicks>(Now - 720h));
    EXPECT_TRUE(windows_.Asked.empty());
}

TEST_F(MonitorViewModelTest, AReReadProjectIsShownByTheSamePage) {
    const auto page = Page(ProjectWith(std::nullopt));
    page->ShowCheck(CheckAt(Now, HealthState::Ok, true, 5));
    QSignalSpy shown(page.get(), &MonitorViewModel::shown);
    QSignalSpy announced(page.get(), &ViewModelBase::propertyChanged);

    OndrelMonitor renamed = Web();
    renamed.Group = "Shop front";
    page->SetProject(ProjectWith(StoreServer(), {renamed}), renamed);
    page->Show();

    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(page->HasStore());
    EXPECT_EQ(page->Group(), "Shop front");
    EXPECT_EQ(page->MaintenanceNote(), "Not in maintenance. Start a window here while you work on it, so no alert opens.");
    std::vector<QString> names;
    for (const QList<QVariant>& arguments : announced) names.push_back(arguments.at(0).toString());
    EXPECT_NE(std::ranges::find(names, QStringLiteral("hasStore")), names.end());
    EXPECT_NE(std::ranges::find(names, QStringLiteral("group")), names.end());
    // What the page showed before is carried over.
    EXPECT_EQ(page->Checks()->count(), 1);
    EXPECT_TRUE(page->HasLatest());
}

TEST_F(MonitorViewModelTest, TheMaintenanceSentenceFollowsTheWindowsThatCoverTheMonitor) {
    const auto window = [](std::string name, system_clock::time_point from, system_clock::time_point to,
                           std::vector<std::string> monitors) {
        ondrel::MaintenanceWindow made;
        made.Name = std::move(name);
        made.Monitors = std::move(monitors);
        made.FromUtc = from;
        made.ToUtc = to;
        return made;
    };
    const auto local = [](system_clock::time_point at) { return OndrelWords::Local(at); };
    struct Case {
        const char* Name;
        std::vector<ondrel::MaintenanceWindow> Windows;
        bool HasStore;
        std::string Sentence;
    };
    const std::vector<Case> cases{
        {"running now", {window("Other", Now - 1h, Now + 1h, {"api"}), window("Patch", Now - 1h, Now + 2h, {"WEB"})},
         false,
         "In maintenance: Patch, until " + local(Now + 2h) +
             ". No alert opens for it, and its checks do not count against its ondrel."},
        {"the earliest next", {window("Late", Now + 5h, Now + 6h, {}), window("Soon", Now + 1h, Now + 2h, {"web"})},
         true,
         "Next: Soon, from " + local(Now + 1h) + ". Start a window here while you work on it, so no alert opens."},
        {"over", {window("Done", Now - 2h, Now - 1h, {})}, false,
         "Not in maintenance. Plan a window in the project file's \"maintenance\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(MonitorViewModel::MaintenanceWords(Web(), c.Windows, Now, c.HasStore), c.Sentence);
    }
}

TEST_F(MonitorViewModelTest, AWindowStartedForThisMonitorAloneIsTheStartedWindow) {
    const auto rows = [](std::vector<std::vector<Cell>> windows) {
        return sql::SqlReader({"MaintenanceId", "Name", "Monitors", "Groups", "StartUtc", "EndUtc", "By"},
                              std::move(windows));
    };
    sql_->Answer(WindowRead, rows({
                                 {std::int64_t{1}, Text("Both"), Text(R"(["web","api"])"), Cell(), Time(Now - 1h),
                                  Time(Now + 1h), Cell()},
                                 {std::int64_t{2}, Text("Later"), Text(R"(["web"])"), Cell(), Time(Now + 1h),
                                  Time(Now + 2h), Cell()},
                                 {std::int64_t{3}, Text("Mine"), Text(R"(["WEB"])"), Cell(), Time(Now - 5min),
                                  Time(Now + 25min), Text("ana")},
                             }));
    const auto page = Page(ProjectWith(StoreServer()));

    Run(*page->ReadHistoryCommand());

    ASSERT_TRUE(page->HasStartedWindow());
    EXPECT_EQ(page->StartedWindow()->Id, 3);
    // The first covering window that runs names the sentence.
    EXPECT_EQ(page->MaintenanceNote().toStdString(),
              "In maintenance: Both, until " + OndrelWords::Local(Now + 1h) +
                  ". No alert opens for it, and its checks do not count against its ondrel.");
}

TEST_F(MonitorViewModelTest, IncidentsAboutTheMonitorAreListedAndTheNewestOpenOneIsKept) {
    const auto incident = [](std::int64_t id, ondrel::IncidentState state, std::vector<std::string> monitors) {
        return ondrel::OndrelIncident{.Id = id, .Title = "Incident " + std::to_string(id), .State = state,
                                      .Monitors = std::move(monitors), .StartedUtc = Now - 1h};
    };
    const auto page = Page(ProjectWith(StoreServer()));
    QSignalSpy incidents(page.get(), &MonitorViewModel::incidentsChanged);

    page->ShowIncidents({incident(4, ondrel::IncidentState::Resolved, {"web"}),
                         incident(3, ondrel::IncidentState::Monitoring, {"api"}),
                         incident(2, ondrel::IncidentState::Identified, {}),
                         incident(1, ondrel::IncidentState::Investigating, {"Web"})},
                        Now);

    ASSERT_EQ(page->Incidents()->count(), 3);
    EXPECT_EQ(static_cast<IncidentRowViewModel*>(page->Incidents()->at(0))->Incident().Id, 4);
    ASSERT_TRUE(page->OpenIncident().has_value());
    EXPECT_EQ(page->OpenIncident()->Id, 2);
    EXPECT_TRUE(page->HasIncidents());
    EXPECT_EQ(incidents.count(), 1);

    page->ShowIncidents({incident(4, ondrel::IncidentState::Resolved, {"web"})}, Now);
    EXPECT_FALSE(page->OpenIncident().has_value());
}

}  // namespace
}  // namespace wrenhold::desktop::testing
