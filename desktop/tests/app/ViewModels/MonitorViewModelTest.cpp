#include "app/ViewModels/MonitorViewModel.h"

#include "app/FixedCulture.h"
#include "app/Services/OndrelServices.h"
#include "app/Services/ProjectStore.h"
#include "app/Services/ServicesTesting.h"
#include "app/ViewModels/HostRowViewModel.h"
#include "app/ViewModels/IncidentRowViewModel.h"
#include "app/Views/OndrelWords.h"
#include "common/Commands/AsyncCommand.h"
#include "common/Settings/SettingsStore.h"
#include "core/runtime/Runtime.h"
#include "engine/project/OndrelException.h"
#include "monitor/MonitorException.h"
#include "monitor/MonitorSqlServices.h"
#include "monitor/SqlPasswordRequiredException.h"
#include "qtsupport/EventLoop.h"
#include "qtsupport/Gate.h"
#include "support/ListenerCertificatePem.h"
#include "support/MemorySecretStore.h"
#include "support/ScriptedSqlService.h"
#include "support/StoreFailures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Texts read as text in the tests' failure reports.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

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

// An SFTP monitor that signs in with a private key.
OndrelMonitor SftpWithKey() {
    return {.Name = "files",
            .Kind = ondrel::OndrelKind::Ftp,
            .Address = "files.example.test",
            .Protocol = "sftp",
            .User = "deploy",
            .SshKey = true};
}

// The page's dialogs answered from scripts, in order; none is a cancelled dialog. A dialog without an
// answer left fails the test.
class PageWindows final : public IOndrelWindows {
public:
    struct Question {
        std::string Server;
        std::string UserName;
    };
    struct NoteQuestion {
        std::string Heading;
        std::string Detail;
        bool NewIncident = false;
        ondrel::IncidentState State{};
        bool OfferResolved = false;
    };

    std::deque<std::optional<SqlPasswordAnswer>> Answers;
    std::vector<Question> Asked;
    std::deque<std::optional<std::string>> Secrets;
    std::vector<std::pair<std::string, std::string>> SecretsAsked;
    std::deque<std::optional<std::string>> KeyFiles;
    std::deque<std::optional<IncidentNote>> Notes;
    std::vector<NoteQuestion> NotesAsked;
    // The sentences the incident window showed for the saves that failed.
    std::vector<std::string> NoteProblems;

    QCoro::Task<std::optional<SqlPasswordAnswer>> AskPasswordAsync(std::string server, std::string userName,
                                                                   std::optional<std::string>) override {
        Asked.push_back({std::move(server), std::move(userName)});
        co_return Next(Answers, "password");
    }
    QCoro::Task<std::optional<std::string>> AskSecretAsync(std::string heading, std::string prompt,
                                                           SecretCheck) override {
        SecretsAsked.emplace_back(std::move(heading), std::move(prompt));
        co_return Next(Secrets, "secret");
    }
    QCoro::Task<std::optional<std::string>> PickKeyFileAsync() override { co_return Next(KeyFiles, "key file"); }
    QCoro::Task<std::optional<IncidentNote>> AskIncidentNoteAsync(std::string heading, std::string detail,
                                                                  bool newIncident, ondrel::IncidentState state,
                                                                  bool offerResolved, IncidentSave save) override {
        NotesAsked.push_back({std::move(heading), std::move(detail), newIncident, state, offerResolved});
        // As the window does: each Save runs the save, and one it refuses leaves the window open for
        // the next answer.
        for (;;) {
            std::optional<IncidentNote> note = Next(Notes, "incident note");
            if (!note) co_return std::nullopt;
            std::optional<std::string> problem = co_await save(*note);
            if (!problem) co_return note;
            NoteProblems.push_back(std::move(*problem));
        }
    }
    QCoro::Task<std::optional<monitor::WatchedServer>> AskStoreAsync(std::string, StoreValidator) override {
        ADD_FAILURE() << "The store dialog was opened.";
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<NewProject>> AskProjectAsync(ProjectValidator) override {
        ADD_FAILURE() << "The new-project dialog was opened.";
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<std::string>> PickProjectAsync() override {
        ADD_FAILURE() << "The project picker was opened.";
        co_return std::nullopt;
    }
    QCoro::Task<> OpenFileAsync(std::string) override {
        ADD_FAILURE() << "A file was opened.";
        co_return;
    }
    QCoro::Task<> ShowServiceAsync(ServiceViewModel&) override {
        ADD_FAILURE() << "The service window was opened.";
        co_return;
    }

private:
    template <typename T>
    static T Next(std::deque<T>& answers, const char* dialog) {
        if (answers.empty()) {
            ADD_FAILURE() << "The " << dialog << " dialog was opened once more than the test expected.";
            return T{};
        }
        T answer = std::move(answers.front());
        answers.pop_front();
        return answer;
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
    return {.Monitor = Web(),
            .CheckedUtc = at,
            .State = state,
            .Up = up,
            .Summary = std::move(summary),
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

sql::SqlReader Figure(std::int64_t checks, std::int64_t up) { return {{"Checks", "UpChecks"}, {{checks, up}}}; }

// Holds the fixed culture in a base of its own: its time zone is set before the runtime starts its
// threads and put back once they have ended.
struct CultureFirst {
    wrenhold::testing::FixedCulture culture_{QLocale(QLocale::English, QLocale::UnitedStates)};
};

class MonitorViewModelTest : public ::testing::Test,
                             protected CultureFirst,
                             protected ServicesFakes<ScriptedDialogs, PageWindows> {
protected:
    OndrelServicesParts Parts() {
        OndrelServicesParts parts = CommonParts();
        parts.Account = [](core::CancelToken) -> QCoro::Task<std::shared_ptr<core::identity::ITokenCredential>> {
            ADD_FAILURE() << "The account was asked for a credential.";
            co_return std::shared_ptr<core::identity::ITokenCredential>();
        };
        parts.ManagedIdentitySql = [] { return std::unique_ptr<monitor::MonitorSqlServices>(); };
        parts.Clock = [] { return Now; };
        parts.ProbeOverride = [this](const OndrelMonitor& monitor,
                                     core::CancelToken) -> boost::asio::awaitable<OndrelCheck> {
            probed_.push_back(monitor.Name);
            if (probes_.empty()) throw std::runtime_error("The test gave no check.");
            OndrelCheck check = probes_.front();
            probes_.pop_front();
            co_return check;
        };
        parts.ReportsOverride = [this](const OndrelProject&, std::string key, system_clock::time_point from,
                                       system_clock::time_point to, std::int32_t most,
                                       core::CancelToken) -> QCoro::Task<std::vector<ondrel::StoredReport>> {
            reportReads_.push_back({std::move(key), from, to, most});
            co_return reports_;
        };
        return parts;
    }

    std::unique_ptr<MonitorViewModel> Page(OndrelProject project, OndrelMonitor monitor = Web()) {
        return std::make_unique<MonitorViewModel>(
            hub_, std::move(project), std::move(monitor),
            [this](const OndrelCheck& check) { called_.push_back(check); }, [this] { return now_; });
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

    std::deque<OndrelCheck> probes_;
    std::vector<std::string> probed_;
    std::vector<OndrelCheck> called_;
    struct ReportRead {
        std::string Key;
        system_clock::time_point From;
        system_clock::time_point To;
        std::int32_t Most = 0;
    };
    std::vector<ondrel::StoredReport> reports_;
    std::vector<ReportRead> reportReads_;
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
        {"a host",
         {.Name = "box", .Kind = ondrel::OndrelKind::Host, .GraceMinutes = 1},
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
        {"a refused password", std::make_exception_ptr(monitor::SqlPasswordRequiredException("sql01", "ops", true)),
         "SQL Server refused the password for ops on sql01. Read again to type it."},
        {"a missing password", std::make_exception_ptr(monitor::SqlPasswordRequiredException("sql01", "ops", false)),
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

    Finish(Start(
        Ended(page->ChangeAsync(QStringLiteral("Working"), [] { return []() -> QCoro::Task<> { co_return; }(); }))));

    EXPECT_TRUE(page->Error().isNull());
    EXPECT_TRUE(page->Message().isNull());
}

TEST_F(MonitorViewModelTest, AFailureWithoutWordsStillHasAnErrorTextUntilTheNextRun) {
    const auto page = Page(ProjectWith(std::nullopt));
    EXPECT_FALSE(page->HasError());
    QSignalSpy errors(page.get(), &MonitorViewModel::errorChanged);

    Finish(Start(Ended(page->ChangeAsync(QStringLiteral("Working"), [] {
        return []() -> QCoro::Task<> {
            throw ondrel::OndrelException("");
            co_return;
        }();
    }))));

    EXPECT_TRUE(page->Error().isEmpty());
    EXPECT_FALSE(page->Error().isNull());
    EXPECT_TRUE(page->HasError());
    EXPECT_EQ(errors.count(), 1);

    Finish(Start(
        Ended(page->ChangeAsync(QStringLiteral("Working"), [] { return []() -> QCoro::Task<> { co_return; }(); }))));

    EXPECT_TRUE(page->Error().isNull());
    EXPECT_FALSE(page->HasError());
    EXPECT_EQ(errors.count(), 2);
}

TEST_F(MonitorViewModelTest, ReadingTheHistoryShowsTheStoredChecksAndTheirAvailability) {
    sql_->Answer(HistoryRead, CheckRows({
                                  Stored(3, Now - 2min, "Oslo", HealthState::Ok, true, 210),
                                  Stored(2, Now - 3min, "Bergen", HealthState::Critical, false, std::nullopt),
                                  Stored(1, Now - 4min, "oslo", HealthState::Ok, true, 190),
                              }));
    // Each figure is answered by the start of its own span: the last day and the last 30 days.
    sql_->AnswerFor(FigureRead, floor<sql::SqlTicks>(Now - 24h), Figure(4, 3));
    sql_->AnswerFor(FigureRead, floor<sql::SqlTicks>(Now - 24h * 30), Figure(10, 9));
    const auto page = Page(ProjectWith(StoreServer()));

    Run(*page->ReadHistoryCommand());

    EXPECT_TRUE(page->Error().isNull()) << page->Error().toStdString();
    EXPECT_EQ(Summaries(*page), (std::vector<QString>{"Stored 3", "Stored 2", "Stored 1"}));
    // No location is set for the project, and every stored check has one: the newest is the latest.
    EXPECT_EQ(page->Latest(), page->Checks()->at(0));
    EXPECT_EQ(page->State(), HealthState::Ok);
    EXPECT_EQ(page->OndrelDay(), "75%");
    EXPECT_EQ(page->OndrelDayNote(), "4 checks, 1 down");
    EXPECT_EQ(page->OndrelMonth(), "90%");
    EXPECT_EQ(page->OndrelMonthNote(), "10 checks, 1 down");
    // Two locations, each with its newest check.
    ASSERT_EQ(page->Locations()->count(), 2);
    EXPECT_EQ(static_cast<CheckRowViewModel*>(page->Locations()->at(0))->Summary(), "Stored 3");
    EXPECT_EQ(static_cast<CheckRowViewModel*>(page->Locations()->at(1))->Summary(), "Stored 2");
    EXPECT_EQ(page->ChartNote(), "2 checks over 24 hours, from 190 ms to 210 ms, 210 ms last");
    EXPECT_TRUE(page->HasHistory());
    EXPECT_EQ(page->IncidentsNote(), "No incidents about this monitor are open or were resolved in the last 30 days.");
    EXPECT_EQ(page->MaintenanceNote(),
              "Not in maintenance. Start a window here while you work on it, so no alert opens.");

    // The span ends a minute after now, and starts 24 hours before it; at most 500 checks.
    const std::vector<SqlCall> reads = HistoryReads();
    ASSERT_EQ(reads.size(), 1U);
    ASSERT_EQ(reads[0].Parameters.size(), 4U);
    EXPECT_EQ(std::get<std::int64_t>(reads[0].Parameters[0].Get()), 500);
    EXPECT_EQ(std::get<std::string>(reads[0].Parameters[1].Get()), "ondrel:shop|web");
    EXPECT_EQ(std::get<sql::SqlDateTime>(reads[0].Parameters[2].Get()), floor<sql::SqlTicks>(Now - 24h));
    EXPECT_EQ(std::get<sql::SqlDateTime>(reads[0].Parameters[3].Get()), floor<sql::SqlTicks>(Now + 1min));
    // The figures' spans: the last day, then the last 30 days, both up to a minute after now.
    std::vector<std::pair<sql::SqlDateTime, sql::SqlDateTime>> spans;
    for (const SqlCall& call : sql_->Statements()) {
        if (call.Text.find(FigureRead) == std::string::npos) continue;
        ASSERT_GE(call.Parameters.size(), 3U);
        spans.emplace_back(std::get<sql::SqlDateTime>(call.Parameters[1].Get()),
                           std::get<sql::SqlDateTime>(call.Parameters[2].Get()));
    }
    const auto end = floor<sql::SqlTicks>(Now + 1min);
    EXPECT_EQ(spans, (std::vector<std::pair<sql::SqlDateTime, sql::SqlDateTime>>{
                         {floor<sql::SqlTicks>(Now - 24h), end}, {floor<sql::SqlTicks>(Now - 24h * 30), end}}));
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

TEST_F(MonitorViewModelTest, TheAvailabilityNotesSayWhyThereAreNoFiguresYet) {
    struct Case {
        const char* Name;
        bool HasStore;
        bool Read;
        bool Fails;
        const char* Note;
    };
    const std::vector<Case> cases{
        {"no history store", false, false, false, "No history store"},
        {"a store not read yet", true, false, false, "Not read yet"},
        {"a store whose read failed", true, true, true, "Could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        sql_ = std::make_shared<ScriptedSqlService>();
        if (c.Fails) sql_->FailOpen("Shop", SqlError(245, "Unable to connect."));
        const auto page = Page(ProjectWith(c.HasStore ? std::optional(StoreServer()) : std::nullopt));
        if (c.Read) Run(*page->ReadHistoryCommand());

        EXPECT_EQ(page->OndrelDay(), "-");
        EXPECT_EQ(page->OndrelMonth(), "-");
        EXPECT_EQ(page->OndrelDayNote(), c.Note);
        EXPECT_EQ(page->OndrelMonthNote(), c.Note);
        EXPECT_EQ(page->Error().isNull(), !c.Fails) << page->Error().toStdString();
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

TEST_F(MonitorViewModelTest, ASpanChangeOvertakesTheReadThatRunsAndItsLateResultIsDropped) {
    // The read of 24 hours is slow: it answers with its checks only after the read of 7 days has shown.
    sql_->Answer(HistoryRead, CheckRows({Stored(1, Now - 2h, std::nullopt, HealthState::Critical, false, 900)}));
    sql_->HoldNext(HistoryRead);
    // Whatever the test's end, the held statement ends before the runtime does.
    const std::shared_ptr<void> release(nullptr, [this](void*) { sql_->Release(); });
    const auto page = Page(ProjectWith(StoreServer()));

    page->ReadHistoryCommand()->execute();
    ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return sql_->Holding(); }));
    // The Qt thread is free while the store holds the read: a timer fires, and the page is busy.
    bool fired = false;
    QTimer::singleShot(5ms, [&fired] { fired = true; });
    ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return fired; }));
    EXPECT_TRUE(page->IsBusy());
    EXPECT_EQ(page->Doing(), "Reading the history");

    sql_->Answer(HistoryRead, CheckRows({Stored(2, Now - 3min, std::nullopt, HealthState::Ok, true, 120)}));
    page->SetHistoryHours(3);
    ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return !page->IsBusy(); }));
    EXPECT_EQ(Summaries(*page), (std::vector<QString>{"Stored 2"}));
    EXPECT_EQ(page->ChartNote(), "1 check over 7 days, from 120 ms to 120 ms, 120 ms last");
    EXPECT_FALSE(page->ReadHistoryCommand()->isRunning());
    EXPECT_TRUE(sql_->Holding());

    // The slow read ends last; nothing of it shows, not even as an error.
    sql_->Release();
    ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return !sql_->Holding(); }));
    wrenhold::testing::ProcessEventsUntil([] { return false; }, 100ms);
    EXPECT_EQ(Summaries(*page), (std::vector<QString>{"Stored 2"}));
    EXPECT_EQ(page->State(), HealthState::Ok);
    EXPECT_EQ(page->ChartNote(), "1 check over 7 days, from 120 ms to 120 ms, 120 ms last");
    EXPECT_TRUE(page->Error().isNull()) << page->Error().toStdString();
    EXPECT_FALSE(page->IsBusy());

    // Both spans were read, the older first.
    const std::vector<SqlCall> reads = HistoryReads();
    ASSERT_EQ(reads.size(), 2U);
    EXPECT_EQ(std::get<sql::SqlDateTime>(reads[0].Parameters[2].Get()), floor<sql::SqlTicks>(Now - 24h));
    EXPECT_EQ(std::get<sql::SqlDateTime>(reads[1].Parameters[2].Get()), floor<sql::SqlTicks>(Now - 168h));
}

// Runs an action once, just before the next queued call reaches the receiver on its thread (a result
// the runtime has handed back): the action comes after that result has arrived and before the
// receiver has seen it.
class BeforeNextQueuedCall final : public QObject {
public:
    BeforeNextQueuedCall(QObject& receiver, std::function<void()> action)
        : receiver_(receiver), action_(std::move(action)) {
        receiver_.installEventFilter(this);
    }
    BeforeNextQueuedCall(const BeforeNextQueuedCall&) = delete;
    BeforeNextQueuedCall& operator=(const BeforeNextQueuedCall&) = delete;
    ~BeforeNextQueuedCall() override { receiver_.removeEventFilter(this); }

    [[nodiscard]] bool Ran() const noexcept { return !action_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &receiver_ && event->type() == QEvent::MetaCall && action_) std::exchange(action_, {})();
        return false;
    }

private:
    QObject& receiver_;
    std::function<void()> action_;
};

TEST_F(MonitorViewModelTest, AReadWhoseLastResultArrivedJustBeforeASpanChangeShowsNothing) {
    // The 30-day figure, the first read's last step before it shows, is slow; its answer has arrived
    // when the span changes, and the page has not seen it yet.
    sql_->Answer(HistoryRead, CheckRows({Stored(1, Now - 2h, std::nullopt, HealthState::Critical, false, 900)}));
    sql_->Answer(FigureRead, Figure(4, 3));
    sql_->HoldNext(FigureRead, floor<sql::SqlTicks>(Now - 24h * 30));
    const std::shared_ptr<void> release(nullptr, [this](void*) { sql_->Release(); });
    const auto page = Page(ProjectWith(StoreServer()));
    page->ReadHistoryCommand()->execute();
    ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return sql_->Holding(); }));

    // The second read is held at its first step, so that whatever the first one shows stays in sight.
    const BeforeNextQueuedCall spanChange(*page, [&] {
        sql_->Answer(HistoryRead, CheckRows({Stored(2, Now - 3min, std::nullopt, HealthState::Ok, true, 120)}));
        sql_->HoldNext(HistoryRead);
        page->SetHistoryHours(3);
    });
    sql_->Release();
    // The first read resumed with its answer right after the span change, in the same event.
    ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return spanChange.Ran() && sql_->Holding(); }));
    EXPECT_TRUE(Summaries(*page).empty());
    EXPECT_EQ(page->OndrelDay(), "-");
    EXPECT_FALSE(page->HasHistory());

    sql_->Release();
    ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return !page->IsBusy(); }));
    EXPECT_EQ(Summaries(*page), (std::vector<QString>{"Stored 2"}));
    EXPECT_TRUE(page->Error().isNull()) << page->Error().toStdString();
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
    EXPECT_EQ(page->MaintenanceNote(),
              "Not in maintenance. Start a window here while you work on it, so no alert opens.");
    std::vector<QString> names;
    for (const QList<QVariant>& arguments : announced) names.push_back(arguments.at(0).toString());
    EXPECT_NE(std::ranges::find(names, QStringLiteral("hasStore")), names.end());
    EXPECT_NE(std::ranges::find(names, QStringLiteral("group")), names.end());
    // What the page showed before is carried over.
    EXPECT_EQ(page->Checks()->count(), 1);
    EXPECT_TRUE(page->HasLatest());
}

TEST_F(MonitorViewModelTest, AReReadProjectThatAddsOrDropsTheStoreTurnsTheStoreCommandsAtOnce) {
    const auto page = Page(ProjectWith(std::nullopt));
    const std::vector<std::pair<const char*, AsyncCommand*>> commands{
        {"Read again", page->ReadHistoryCommand()},
        {"Start maintenance", page->StartMaintenanceCommand()},
        {"New incident", page->NewIncidentCommand()}};
    for (const auto& [name, command] : commands) EXPECT_FALSE(command->canExecute()) << name;

    for (const bool withStore : {true, false}) {
        std::vector<std::unique_ptr<QSignalSpy>> changed;
        for (const auto& [name, command] : commands) {
            changed.push_back(std::make_unique<QSignalSpy>(command, &AsyncCommand::changed));
        }

        page->SetProject(ProjectWith(withStore ? std::optional<WatchedServer>(StoreServer()) : std::nullopt), Web());
        page->Show();

        for (std::size_t i = 0; i < commands.size(); ++i) {
            const auto& [name, command] = commands[i];
            EXPECT_EQ(command->canExecute(), withStore) << name << (withStore ? " with" : " without") << " a store";
            EXPECT_GE(changed[i]->count(), 1) << name << " did not tell its buttons to look again";
        }
    }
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
        {"running now",
         {window("Other", Now - 1h, Now + 1h, {"api"}), window("Patch", Now - 1h, Now + 2h, {"WEB"})},
         false,
         "In maintenance: Patch, until " + local(Now + 2h) +
             ". No alert opens for it, and its checks do not count against its ondrel."},
        {"the earliest next",
         {window("Late", Now + 5h, Now + 6h, {}), window("Soon", Now + 1h, Now + 2h, {"web"})},
         true,
         "Next: Soon, from " + local(Now + 1h) + ". Start a window here while you work on it, so no alert opens."},
        {"over",
         {window("Done", Now - 2h, Now - 1h, {})},
         false,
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
    sql_->Answer(
        WindowRead,
        rows({
            {std::int64_t{1}, Text("Both"), Text(R"(["web","api"])"), Cell(), Time(Now - 1h), Time(Now + 1h), Cell()},
            {std::int64_t{2}, Text("Later"), Text(R"(["web"])"), Cell(), Time(Now + 1h), Time(Now + 2h), Cell()},
            {std::int64_t{3}, Text("Mine"), Text(R"(["WEB"])"), Cell(), Time(Now - 5min), Time(Now + 25min),
             Text("ana")},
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
        return ondrel::OndrelIncident{.Id = id,
                                      .Title = "Incident " + std::to_string(id),
                                      .State = state,
                                      .Monitors = std::move(monitors),
                                      .StartedUtc = Now - 1h};
    };
    const auto page = Page(ProjectWith(StoreServer()));
    QSignalSpy incidents(page.get(), &MonitorViewModel::incidentsChanged);

    page->ShowIncidents(
        {incident(4, ondrel::IncidentState::Resolved, {"web"}), incident(3, ondrel::IncidentState::Monitoring, {"api"}),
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

// Host reports.

OndrelMonitor Box() {
    return {.Name = "box",
            .Kind = ondrel::OndrelKind::Host,
            .Address = "box.example.test",
            .Services = {"Spooler", "sshd"},
            .Processes = {"nginx"}};
}

ondrel::StoredReport ReportAt(std::int64_t id, system_clock::time_point at, double cpu) {
    ondrel::HostReport report{.Host = "box-01",
                              .Os = "Debian 12",
                              .Agent = "1.4",
                              .OndrelSeconds = 90000,
                              .CpuPercent = cpu,
                              .MemoryUsedMb = 3072,
                              .MemoryTotalMb = 4096};
    return {.ReportId = id, .ReportedUtc = at, .From = "10.0.0.5", .Report = std::move(report)};
}

std::vector<std::pair<QString, QString>> RowsOf(ObjectListModel& list) {
    std::vector<std::pair<QString, QString>> rows;
    for (int i = 0; i < list.count(); ++i) {
        const auto* row = static_cast<HostRowViewModel*>(list.at(i));
        rows.emplace_back(row->Name(), row->Value());
    }
    return rows;
}

std::optional<HealthState> StateAt(ObjectListModel& list, int index) {
    return static_cast<HostRowViewModel*>(list.at(index))->State();
}

TEST_F(MonitorViewModelTest, AHostPageShowsItsNewestReportInTilesAndRows) {
    ondrel::StoredReport newest = ReportAt(2, Now - 2min, 96.4);
    newest.Report.Disks = ondrel::SharedList<std::optional<ondrel::DiskReport>>{
        ondrel::DiskReport{.Name = "C:", .TotalMb = 100000, .FreeMb = 12000}, std::nullopt,
        ondrel::DiskReport{.Name = "D:", .TotalMb = 100000, .FreeMb = 60000}};
    newest.Report.Services = ondrel::SharedList<std::optional<ondrel::ServiceReport>>{
        ondrel::ServiceReport{.Name = "SSHD", .State = "stopped", .Running = false},
        ondrel::ServiceReport{.Name = "cron", .Running = true}};
    newest.Report.Processes = ondrel::SharedList<std::optional<ondrel::ProcessReport>>{
        ondrel::ProcessReport{.Name = "nginx", .Count = 0}, ondrel::ProcessReport{.Name = "java", .Count = 3}};
    const auto page = Page(ProjectWith(StoreServer(), {Box()}), Box());

    page->ShowReports({newest, ReportAt(1, Now - 3min, 10)}, Now);

    EXPECT_TRUE(page->HasReports());
    ASSERT_TRUE(page->HasReport());
    EXPECT_EQ(page->LatestReport()->ReportId, 2);
    EXPECT_EQ(page->ReportsNote(), "2 reports over 24 hours");
    EXPECT_EQ(page->ReportHostLine(), "box-01, Debian 12, agent 1.4");
    EXPECT_EQ(page->ReportWhen().toStdString(),
              "Reported 2 minutes ago from 10.0.0.5, at " + OndrelWords::Local(Now - 2min));
    EXPECT_EQ(RowsOf(*page->Figures()),
              (std::vector<std::pair<QString, QString>>{
                  {"CPU", "96%"}, {"Memory", "75%"}, {"Disk", "12% free"}, {"Up for", "25 hours"}}));
    EXPECT_EQ(StateAt(*page->Figures(), 0), HealthState::Critical);
    EXPECT_EQ(StateAt(*page->Figures(), 1), HealthState::Ok);
    EXPECT_EQ(StateAt(*page->Figures(), 2), HealthState::Warning);
    EXPECT_EQ(static_cast<HostRowViewModel*>(page->Figures()->at(0))->Note(), "warning at 85%, critical at 95%");
    EXPECT_EQ(RowsOf(*page->Drives()),
              (std::vector<std::pair<QString, QString>>{{"C:", "11.7 GB free of 97.7 GB (12%)"},
                                                        {"D:", "58.6 GB free of 97.7 GB (60%)"}}));
    // The watched services first, then those only reported; a watched one not reported has no state.
    EXPECT_EQ(RowsOf(*page->HostServices()),
              (std::vector<std::pair<QString, QString>>{
                  {"Spooler", "not reported yet"}, {"sshd", "stopped"}, {"cron", "running"}}));
    EXPECT_EQ(StateAt(*page->HostServices(), 0), std::nullopt);
    EXPECT_EQ(StateAt(*page->HostServices(), 1), HealthState::Critical);
    EXPECT_EQ(StateAt(*page->HostServices(), 2), HealthState::Ok);
    EXPECT_EQ(RowsOf(*page->HostProcesses()),
              (std::vector<std::pair<QString, QString>>{{"nginx", "missing"}, {"java", "3 running"}}));
    EXPECT_EQ(StateAt(*page->HostProcesses(), 0), HealthState::Critical);
    // Two reports chart, oldest first; the range names the last value.
    EXPECT_TRUE(page->HasCpuChart());
    EXPECT_EQ(page->CpuNote(), "10% to 96% in use, 96% last");
    EXPECT_EQ(page->DiskNote(), "12% to 12% free on the fullest drive, 12% last");
    EXPECT_FALSE(page->HasDiskChart());  // only one report has drives
    EXPECT_TRUE(page->NoEvents());
}

// A figure exactly at its limit already has that limit's state: CPU and memory at or above their
// warning and critical percentages, free disk space at or below them (the defaults: 85 and 95, and
// 15 and 5 free).
TEST_F(MonitorViewModelTest, AHostFigureAtItsLimitHasTheLimitsState) {
    const struct {
        const char* Name;
        double Cpu;
        std::int64_t MemoryUsedMb;  // of 1000
        std::int64_t DiskFreeMb;    // of 1000
        HealthState Expected;
    } cases[] = {
        {"under the warning", 84.9, 849, 151, HealthState::Ok},
        {"at the warning", 85, 850, 150, HealthState::Warning},
        {"under the critical", 94.9, 949, 51, HealthState::Warning},
        {"at the critical", 95, 950, 50, HealthState::Critical},
    };
    const auto page = Page(ProjectWith(StoreServer(), {Box()}), Box());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ondrel::StoredReport report = ReportAt(1, Now - 1min, c.Cpu);
        report.Report.MemoryUsedMb = c.MemoryUsedMb;
        report.Report.MemoryTotalMb = 1000;
        report.Report.Disks = ondrel::SharedList<std::optional<ondrel::DiskReport>>{
            ondrel::DiskReport{.Name = "C:", .TotalMb = 1000, .FreeMb = c.DiskFreeMb}};

        page->ShowReports({report}, Now);

        ASSERT_EQ(page->Figures()->count(), 4);
        EXPECT_EQ(StateAt(*page->Figures(), 0), c.Expected) << "CPU";
        EXPECT_EQ(StateAt(*page->Figures(), 1), c.Expected) << "memory";
        EXPECT_EQ(StateAt(*page->Figures(), 2), c.Expected) << "free disk space";
        ASSERT_EQ(page->Drives()->count(), 1);
        EXPECT_EQ(StateAt(*page->Drives(), 0), c.Expected) << "the drive's row";
    }
}

TEST_F(MonitorViewModelTest, AReportWithoutDrivesAndAnEmptyReadSayWhatIsMissing) {
    const auto page = Page(ProjectWith(StoreServer(), {Box()}), Box());
    EXPECT_EQ(page->ReportsNote(), "No reports read yet. Read again reads them from the history store.");

    page->ShowReports({ReportAt(1, Now - 1min, 5)}, Now);
    ASSERT_EQ(page->Figures()->count(), 4);
    const auto* disk = static_cast<HostRowViewModel*>(page->Figures()->at(2));
    EXPECT_EQ(disk->Value(), "-");
    EXPECT_EQ(disk->Note(), "no drives reported");
    EXPECT_FALSE(disk->State().has_value());
    EXPECT_EQ(page->Drives()->count(), 0);
    EXPECT_FALSE(page->HasCpuChart());  // one report is one point
    EXPECT_EQ(page->CpuNote(), "5% to 5% in use, 5% last");
    EXPECT_EQ(page->DiskNote(), "");

    page->ShowReports({}, Now);
    EXPECT_EQ(page->ReportsNote(), "No reports over these hours. The agent reports every minute once it is installed.");
    EXPECT_FALSE(page->HasReport());
    EXPECT_EQ(page->Figures()->count(), 0);
    EXPECT_EQ(page->ReportHostLine(), "");
    EXPECT_FALSE(page->NoEvents());
}

TEST_F(MonitorViewModelTest, TheEventLinesAreTheNewestTwentyOfAllReportsRead) {
    std::vector<ondrel::StoredReport> reports;
    for (int r = 0; r < 3; ++r) {
        ondrel::StoredReport report = ReportAt(r, Now - minutes(r), 1);
        std::vector<std::optional<ondrel::EventReport>> events;
        for (int e = 0; e < 10; ++e) {
            events.push_back(ondrel::EventReport{.AtUtc = {.SinceYearOne = ondrel::MarkedTime::Ticks(
                                                               637'000'000'000'000'000 + (r * 10 + e) * 10'000'000LL)},
                                                 .Source = "Agent",
                                                 .Id = r * 10 + e,
                                                 .Message = "Event"});
        }
        report.Report.Events = ondrel::SharedList<std::optional<ondrel::EventReport>>(std::move(events));
        reports.push_back(std::move(report));
    }
    const auto page = Page(ProjectWith(StoreServer(), {Box()}), Box());

    page->ShowReports(reports, Now);

    ASSERT_EQ(page->HostEvents().size(), 20U);
    EXPECT_EQ(page->HostEvents().front().Event().Id, 29);
    EXPECT_EQ(page->HostEvents().back().Event().Id, 10);
    EXPECT_TRUE(page->HasEvents());
    EXPECT_FALSE(page->NoEvents());
}

TEST_F(MonitorViewModelTest, ManyReportsAreCountedInTheCulturesNumbers) {
    const auto page = Page(ProjectWith(std::nullopt, {Box()}), Box());
    page->SetHistoryHours(4);

    page->ShowReports(std::vector<ondrel::StoredReport>(2000, ReportAt(1, Now - 1min, 5)), Now);

    EXPECT_EQ(page->ReportsNote(), "2,000 reports over 30 days, the newest 2,000");
}

TEST_F(MonitorViewModelTest, AHistoryReadOfAHostReadsItsReportsToo) {
    reports_ = {ReportAt(1, Now - 1min, 5)};
    const auto host = Page(ProjectWith(StoreServer(), {Box()}), Box());
    const auto web = Page(ProjectWith(StoreServer()));
    EXPECT_TRUE(host->ReadReportsCommand()->canExecute());
    EXPECT_FALSE(web->ReadReportsCommand()->canExecute());  // only a host has reports

    Run(*host->ReadHistoryCommand());
    Run(*web->ReadHistoryCommand());

    ASSERT_EQ(reportReads_.size(), 1U);
    EXPECT_EQ(reportReads_[0].Key, "ondrel:shop|box");
    EXPECT_EQ(reportReads_[0].From, Now - 24h);
    EXPECT_EQ(reportReads_[0].To, Now + 1min);
    EXPECT_EQ(reportReads_[0].Most, 2000);
    EXPECT_EQ(host->ReportsNote(), "1 report over 24 hours");

    Run(*host->ReadReportsCommand());
    EXPECT_EQ(reportReads_.size(), 2U);
}

// Heartbeat and agent lines.

TEST_F(MonitorViewModelTest, AHeartbeatWithATokenHasTheLinesThatCallIt) {
    OndrelProject project = ProjectWith(std::nullopt);
    project.Settings.ListenerAddress = "https://beats.example.test:8450";
    const OndrelMonitor beat{.Name = "backup", .Kind = ondrel::OndrelKind::Heartbeat, .Token = "n1ghtly-backup"};
    const auto page = Page(project, beat);

    EXPECT_EQ(page->HeartbeatAddress(), "https://beats.example.test:8450/heartbeat/n1ghtly-backup");
    EXPECT_EQ(page->ShellLine(), "curl -fsS 'https://beats.example.test:8450/heartbeat/n1ghtly-backup'");
    EXPECT_EQ(page->PowerShellLine(), "Invoke-RestMethod 'https://beats.example.test:8450/heartbeat/n1ghtly-backup'");
    EXPECT_EQ(page->ListenerProblem(), "");
    EXPECT_EQ(page->FailLine(),
              "https://beats.example.test:8450/heartbeat/n1ghtly-backup/fail, with what went wrong "
              "as the body or ?message=");
    EXPECT_TRUE(page->AgentAddress().isNull());

    Run(*page->CopyAddressCommand());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), page->ShellLine());
    EXPECT_EQ(page->Message(), "Copied the line that calls the heartbeat. Add it to the end of the script or job.");
}

TEST_F(MonitorViewModelTest, AHeartbeatWithoutATokenHasNoLinesAndCopiesNothing) {
    const OndrelMonitor beat{.Name = "backup", .Kind = ondrel::OndrelKind::Heartbeat};
    const auto page = Page(ProjectWith(std::nullopt, {beat}), beat);
    page->ShowCheck(CheckAt(Now, HealthState::Ok, true, 1));
    QGuiApplication::clipboard()->setText(QStringLiteral("left alone"));

    Run(*page->CopyAddressCommand());

    EXPECT_TRUE(page->HeartbeatAddress().isNull());
    EXPECT_TRUE(page->ShellLine().isNull());
    EXPECT_TRUE(page->FailLine().isNull());
    EXPECT_TRUE(page->Message().isNull());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "left alone");
}

TEST_F(MonitorViewModelTest, TheAgentLinesNameTheListenerAndTrustItsCertificateByFingerprint) {
    const std::string certificate = (folder_.Path() / "listener.pem").string();
    std::ofstream(certificate) << wrenhold::testing::ListenerPem;
    const std::string oversized = (folder_.Path() / "bundle.pem").string();
    std::ofstream(oversized) << wrenhold::testing::ListenerPem << std::string(64 * 1024, '\n');
    const std::string notACertificate =
        " could not be read: it is not a regular file of at most 64 KiB, as a PEM certificate is. Give the project "
        "the listener's certificate file.";
    const std::string fingerprint(wrenhold::testing::ListenerFingerprint);
    struct Case {
        const char* Name;
        std::optional<std::string> Certificate;
        std::string Windows;
        std::string Note;
    };
    const std::vector<Case> cases{
        {"plain http", std::nullopt, R"(.\install-agent.ps1 -Address 'http://box.example.test:8450')",
         "The listener serves plain http, so the agent needs no fingerprint. Give the project a certificate to serve "
         "https."},
        {"a certificate", certificate,
         R"(.\install-agent.ps1 -Address 'https://box.example.test:8450' -Fingerprint ')" + fingerprint + "'",
         "The listener serves https with its certificate. The agent trusts it by this fingerprint."},
        {"a missing certificate", "/nowhere/listener.pem",
         R"(.\install-agent.ps1 -Address 'https://box.example.test:8450')",
         "The listener certificate /nowhere/listener.pem could not be read: "},
        // Only a regular file of at most 64 KiB is read, as a certificate is.
        {"an oversized certificate", oversized, R"(.\install-agent.ps1 -Address 'https://box.example.test:8450')",
         "The listener certificate " + oversized + notACertificate},
        {"a folder", folder_.Path().string(), R"(.\install-agent.ps1 -Address 'https://box.example.test:8450')",
         "The listener certificate " + folder_.Path().string() + notACertificate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        OndrelProject project = ProjectWith(std::nullopt, {Box()});
        project.Settings.ListenerPort = 8450;
        project.Settings.ListenerAddress = std::string(c.Certificate ? "https" : "http") + "://box.example.test:8450";
        project.Settings.CertificatePath = c.Certificate;
        const auto page = Page(project, Box());
        // The certificate is read off the Qt thread.
        ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return page->Install().has_value(); }));

        EXPECT_EQ(page->WindowsInstallLine().toStdString(), c.Windows);
        EXPECT_EQ(page->FingerprintNote().toStdString().substr(0, c.Note.size()), c.Note);
        EXPECT_EQ(page->HasFingerprint(), c.Name == std::string("a certificate"));
        const std::string address = project.Settings.ListenerAddress.value();
        const std::string suffix = page->HasFingerprint() ? " '" + fingerprint + "'" : "";
        EXPECT_EQ(page->LinuxInstallLine().toStdString(), "sudo ./install-agent.sh '" + address + "'" + suffix);
        EXPECT_EQ(page->CommandInstallLine().toStdString(),
                  "wrenhold ondrel agent install --address '" + address + "'" +
                      (page->HasFingerprint() ? " --fingerprint '" + fingerprint + "'" : ""));
        EXPECT_EQ(page->AgentAddress().toStdString(), address + "/agent/<token>");
        EXPECT_EQ(page->ReportsNote(), "The reports need the history store.");
    }
}

TEST_F(MonitorViewModelTest, AListenerAddressThatCannotGoOnACommandLineGivesNoLinesAndSaysWhy) {
    const std::string address = "https://box.example.test:8450$(touch pwned)";
    const std::string problem = "The listener address \"" + address +
                                "\" cannot go on a command line, so no line is offered. Give the project an http or "
                                "https listener address without spaces, quotes or shell characters, such as "
                                "http://monitor.example.com:8450.";
    OndrelProject project = ProjectWith(std::nullopt, {Box()});
    project.Settings.ListenerAddress = address;
    const auto host = Page(project, Box());

    EXPECT_EQ(host->WindowsInstallLine(), "");
    EXPECT_EQ(host->LinuxInstallLine(), "");
    EXPECT_EQ(host->CommandInstallLine(), "");
    EXPECT_EQ(host->FingerprintNote().toStdString(), problem);
    EXPECT_EQ(host->ListenerProblem().toStdString(), problem);

    const OndrelMonitor beat{.Name = "backup", .Kind = ondrel::OndrelKind::Heartbeat, .Token = "n1ghtly-backup"};
    const auto heartbeat = Page(project, beat);
    QGuiApplication::clipboard()->setText(QStringLiteral("left alone"));
    Run(*heartbeat->CopyAddressCommand());

    EXPECT_EQ(heartbeat->HeartbeatAddress().toStdString(), address + "/heartbeat/n1ghtly-backup");
    EXPECT_TRUE(heartbeat->ShellLine().isNull());
    EXPECT_TRUE(heartbeat->PowerShellLine().isNull());
    EXPECT_EQ(heartbeat->ListenerProblem().toStdString(), problem);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "left alone");
}

TEST_F(MonitorViewModelTest, MakingATokenCopiesItAndShowsOnlyItsHash) {
    const auto page = Page(ProjectWith(std::nullopt, {Box()}), Box());
    EXPECT_EQ(page->TokenHashText(), "None yet. Make a token and put its hash in the project file as tokenHash.");
    std::vector<QString> tokens;

    for (int i = 0; i < 2; ++i) {
        Run(*page->MakeTokenCommand());
        const QString token = QGuiApplication::clipboard()->text();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{20}$")).match(token).hasMatch())
            << token.toStdString();
        EXPECT_EQ(page->MadeTokenHash().toStdString(), ondrel::OndrelProject::TokenHash(token.toStdString()));
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^sha256:[0-9a-f]{64}$")).match(page->MadeTokenHash()).hasMatch());
        EXPECT_EQ(page->Message(),
                  QStringLiteral("Copied a new token to the clipboard. Give it to the agent only, when "
                                 "the install line asks for it, and put its hash in the project file "
                                 "as tokenHash: ") +
                      page->MadeTokenHash() + QStringLiteral(". Wrenhold keeps the token nowhere."));
        EXPECT_FALSE(page->Message().contains(token));
        tokens.push_back(token);
    }
    EXPECT_NE(tokens[0], tokens[1]);
}

TEST_F(MonitorViewModelTest, CopyingAnInstallLineSkipsAnEmptyOne) {
    const auto page = Page(ProjectWith(std::nullopt, {Box()}), Box());
    QGuiApplication::clipboard()->setText(QStringLiteral("left alone"));

    page->CopyLineCommand()->execute(QStringLiteral("   "));
    ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return !page->CopyLineCommand()->isRunning(); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "left alone");
    EXPECT_TRUE(page->Message().isNull());

    page->CopyLineCommand()->execute(page->LinuxInstallLine());
    ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return !page->CopyLineCommand()->isRunning(); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), page->LinuxInstallLine());
    EXPECT_EQ(
        page->Message(),
        "Copied the install line. Run it on the host; it asks for the token, which never goes on a command line.");
}

// Details and saved passwords.

std::vector<std::pair<QString, QString>> DetailPairs(const MonitorViewModel& page) {
    std::vector<std::pair<QString, QString>> pairs;
    for (const DetailRowViewModel& row : page.Details()) pairs.emplace_back(row.Name, row.Value);
    return pairs;
}

TEST_F(MonitorViewModelTest, TheDetailsWordEachSettingOfTheMonitor) {
    using Pairs = std::vector<std::pair<QString, QString>>;
    struct Case {
        const char* Name;
        OndrelMonitor Monitor;
        Pairs Rows;
    };
    const std::vector<Case> cases{
        {"a url",
         {.Name = "web",
          .Address = "https://shop.example.test/",
          .Group = "Shop",
          .Keyword = "Basket",
          .KeywordAbsent = true,
          .FollowRedirects = false,
          .User = "ops",
          .TrustCertificate = true},
         {{"Group", "Shop"},
          {"Checked", "every minute"},
          {"Timeout", "30 seconds"},
          {"Slow past", "2,000 ms"},
          {"Method", "GET"},
          {"Status expected", "Any 2xx"},
          {"Keyword", "Must not be on the page: Basket"},
          {"Redirects", "Not followed"},
          {"Signs in as", "ops"},
          {"Certificate", "Trusted without checking"}}},
        {"a blacklist by address",
         {.Name = "mx", .Kind = ondrel::OndrelKind::Blacklist, .Address = "192.0.2.7"},
         {{"Group", "None"},
          {"Checked", "every minute"},
          {"Timeout", "30 seconds"},
          {"Lists", "The 35 curated lists"},
          {"Resolver", "The system's"}}},
        {"snmp v2c",
         {.Name = "sw",
          .Kind = ondrel::OndrelKind::Snmp,
          .Address = "sw1",
          .SlowMs = 0,
          .Values = {ondrel::DeviceValue{.Name = "Temp", .Oid = "1.3.6.1.4.1.9", .Warning = 45.5, .Critical = 60.125}}},
         {{"Group", "None"},
          {"Checked", "every minute"},
          {"Timeout", "30 seconds"},
          {"Slow past", "Never"},
          {"Security", "v2c with the community saved, or vintor"},
          {"Interfaces", "None named"},
          {"Temp", "1.3.6.1.4.1.9, warning over 45.5, critical over 60.13"}}},
        {"snmp v3 unsigned",
         {.Name = "sw", .Kind = ondrel::OndrelKind::Snmp, .Address = "sw1", .SnmpV3 = true},
         {{"Group", "None"},
          {"Checked", "every minute"},
          {"Timeout", "30 seconds"},
          {"Slow past", "2,000 ms"},
          {"Security", "v3, unsigned"},
          {"Interfaces", "None named"}}},
        {"aws without limits",
         {.Name = "q", .Kind = ondrel::OndrelKind::Aws, .Address = "arn:aws:sqs:eu-west-1:1:q"},
         {{"Group", "None"},
          {"Checked", "every minute"},
          {"Timeout", "30 seconds"},
          {"Slow past", "2,000 ms"},
          {"Resource", "arn:aws:sqs:eu-west-1:1:q"},
          {"Signs in", "as you, with the AWS CLI"}}},
        {"azure with queue limits",
         {.Name = "bus",
          .Kind = ondrel::OndrelKind::Azure,
          .Address = "/subscriptions/x",
          .SignIn = ondrel::AzureSignIn::ManagedIdentity,
          .DepthCritical = 12500,
          .DeadLetterWarning = 1},
         {{"Group", "None"},
          {"Checked", "every minute"},
          {"Timeout", "30 seconds"},
          {"Slow past", "2,000 ms"},
          {"Resource", "/subscriptions/x"},
          {"Signs in", "as a managed identity, the system-assigned one"},
          {"Queue limits", "critical at 12,500 waiting, warning at 1 dead letters"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Pairs rows = DetailPairs(*Page(ProjectWith(std::nullopt, {c.Monitor}), c.Monitor));
        ASSERT_GE(rows.size(), 2U);
        EXPECT_EQ(rows[0],
                  std::pair(QStringLiteral("Kind"), QString::fromStdString(OndrelWords::Kind(c.Monitor.Kind))));
        EXPECT_EQ(rows[1], std::pair(QStringLiteral("Watches"), QString::fromStdString(OndrelWords::Where(c.Monitor))));
        rows.erase(rows.begin(), rows.begin() + 2);
        EXPECT_EQ(rows, c.Rows);
    }
}

TEST_F(MonitorViewModelTest, AMonitorWithoutAUserHasNoPasswordToSave) {
    const auto page = Page(ProjectWith(std::nullopt));

    EXPECT_EQ(page->PasswordText(), "");
    EXPECT_FALSE(page->SavePasswordCommand()->canExecute());
    EXPECT_FALSE(page->ForgetPasswordCommand()->canExecute());
}

TEST_F(MonitorViewModelTest, APasswordIsSavedAndForgottenThroughTheSecretStore) {
    const OndrelMonitor mail{
        .Name = "mail", .Kind = ondrel::OndrelKind::Mail, .Address = "mx.example.test", .User = "ops"};
    const auto page = Page(ProjectWith(std::nullopt, {mail}), mail);
    EXPECT_EQ(page->PasswordText(), "The password for ops is not saved. Save it to check the monitor here.");

    // A cancelled question saves nothing and says nothing.
    windows_.Secrets = {std::nullopt, "s3cret"};
    Run(*page->SavePasswordCommand());
    EXPECT_FALSE(page->PasswordSaved());
    EXPECT_TRUE(page->Message().isNull());

    Run(*page->SavePasswordCommand());
    ExpectStoreWritesOffThisThread(*secrets_);
    EXPECT_TRUE(page->PasswordSaved());
    EXPECT_EQ(ondrelSecrets_.Get(mail), "s3cret");
    EXPECT_EQ(page->PasswordText(), "The password for ops is saved for you.");
    EXPECT_EQ(page->Message(), "The password for ops on mail is saved for you.");
    ASSERT_EQ(windows_.SecretsAsked.size(), 2U);
    EXPECT_EQ(windows_.SecretsAsked[1].first, "Password for ops on mail");
    EXPECT_EQ(windows_.SecretsAsked[1].second,
              "Wrenhold gives it to mx.example.test only, and keeps it in the system's secure store, never in the "
              "project file or a log. An installed collector service keeps its own: save it there with wrenhold "
              "ondrel password --service.");
    EXPECT_FALSE(page->Message().contains(QStringLiteral("s3cret")));

    // "No" forgets nothing; "yes" forgets every secret of the monitor.
    dialogs_.Answers = {false, true};
    Run(*page->ForgetPasswordCommand());
    EXPECT_TRUE(page->PasswordSaved());
    Run(*page->ForgetPasswordCommand());
    ExpectStoreWritesOffThisThread(*secrets_);
    EXPECT_FALSE(page->PasswordSaved());
    EXPECT_FALSE(ondrelSecrets_.Get(mail).has_value());
    EXPECT_EQ(page->Message(), "Wrenhold no longer has the password for ops on mail.");
    ASSERT_EQ(dialogs_.Asked.size(), 2U);
    EXPECT_EQ(dialogs_.Asked[0].first, "Forget the password for ops on mail?");
}

TEST_F(MonitorViewModelTest, AKeyThatDoesNotLoadIsRefusedOnTheErrorLine) {
    const OndrelMonitor sftp = SftpWithKey();
    const auto page = Page(ProjectWith(std::nullopt, {sftp}), sftp);
    EXPECT_EQ(page->PasswordText(), "The private key for deploy is not saved. Save it to check the monitor here.");
    const std::string keyFile = (folder_.Path() / "id_broken").string();
    std::ofstream(keyFile) << "not a key";
    windows_.KeyFiles = {std::nullopt, keyFile};

    Run(*page->SavePasswordCommand());  // the picker was cancelled
    EXPECT_TRUE(page->Error().isNull());

    Run(*page->SavePasswordCommand());
    EXPECT_FALSE(page->Error().isNull());
    EXPECT_FALSE(page->PasswordSaved());
    EXPECT_FALSE(page->IsBusy());
    EXPECT_TRUE(windows_.SecretsAsked.empty());  // no pass phrase is asked for a key that needs none
}

TEST_F(MonitorViewModelTest, AKeyFileThatCannotBeAKeyIsNotReadAndTheErrorLineSaysWhatToPick) {
    const OndrelMonitor sftp = SftpWithKey();
    const auto page = Page(ProjectWith(std::nullopt, {sftp}), sftp);
    const std::string large = (folder_.Path() / "id_large").string();
    std::ofstream(large) << std::string(64 * 1024 + 1, 'k');
    const std::string missing = (folder_.Path() / "id_gone").string();
    const std::string notAKey =
        " is not a private key. Pick a file of at most 64 KiB, such as id_ed25519 in your .ssh folder.";
    const std::vector<std::pair<std::string, std::string>> cases{
        {large, large + notAKey},
        {folder_.Path().string(), folder_.Path().string() + notAKey},
        {missing,
         "The key file " + missing + " could not be read: No such file or directory. Pick the key file again."},
    };
    for (const auto& [picked, error] : cases) {
        SCOPED_TRACE(picked);
        windows_.KeyFiles = {picked};
        Run(*page->SavePasswordCommand());
        EXPECT_EQ(page->Error().toStdString(), error);
        EXPECT_FALSE(page->PasswordSaved());
        EXPECT_FALSE(page->IsBusy());
    }
    EXPECT_FALSE(ondrelSecrets_.Get(sftp).has_value());
    EXPECT_TRUE(windows_.SecretsAsked.empty());
}

// Maintenance and incidents written from the page.

TEST_F(MonitorViewModelTest, StartingAndEndingMaintenanceWritesTheStoreAndReadsItAgain) {
    sql_->Answer(WindowRead, sql::SqlReader({"MaintenanceId", "Name", "Monitors", "Groups", "StartUtc", "EndUtc", "By"},
                                            {{std::int64_t{41}, Text("Maintenance"), Text(R"(["web"])"), Cell(),
                                              Time(Now), Time(Now + 2h), Text("ana")}}));
    sql_->Answer("INSERT INTO wrenhold.OndrelMaintenance", sql::SqlReader({"MaintenanceId"}, {{std::int64_t{41}}}));
    const auto page = Page(ProjectWith(StoreServer()));
    EXPECT_FALSE(page->EndMaintenanceCommand()->canExecute());
    page->SetMaintenanceLength(2);

    Run(*page->StartMaintenanceCommand());

    EXPECT_TRUE(page->Error().isNull()) << page->Error().toStdString();
    EXPECT_EQ(page->Message().toStdString(),
              "Maintenance started on web until " + OndrelWords::Local(Now + 2h) +
                  ". No alert opens for it, and the collector takes it in its next round.");
    ASSERT_TRUE(page->HasStartedWindow());
    EXPECT_EQ(page->StartedWindow()->Id, 41);
    EXPECT_TRUE(page->EndMaintenanceCommand()->canExecute());
    EXPECT_EQ(HistoryReads().size(), 1U);

    Run(*page->EndMaintenanceCommand());

    EXPECT_EQ(page->Message(), "Maintenance on web ended. Alerts open again from the collector's next round.");
    bool ended = false;
    for (const SqlCall& call : sql_->Statements()) {
        if (call.Text.find("DELETE FROM wrenhold.OndrelMaintenance") != std::string::npos) {
            ended = true;
            EXPECT_EQ(std::get<std::int64_t>(call.Parameters.at(0).Get()), 41);
        }
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(HistoryReads().size(), 2U);
}

TEST_F(MonitorViewModelTest, ANoteOnAnIncidentThatIsGoneSaysSo) {
    const auto page = Page(ProjectWith(StoreServer()));
    page->ShowIncidents(
        {ondrel::OndrelIncident{
            .Id = 7, .Title = "Checkout is slow", .State = ondrel::IncidentState::Identified, .StartedUtc = Now - 1h}},
        Now);
    ASSERT_TRUE(page->AddIncidentNoteCommand()->canExecute());
    windows_.Notes = {IncidentNote{.State = ondrel::IncidentState::Resolved, .Note = "Fixed."}};

    Run(*page->AddIncidentNoteCommand());

    ASSERT_EQ(windows_.NotesAsked.size(), 1U);
    EXPECT_EQ(windows_.NotesAsked[0].Heading, "Checkout is slow");
    EXPECT_EQ(windows_.NotesAsked[0].Detail,
              "Open since " + OndrelWords::Local(Now - 1h) + ", about everything. It is identified.");
    EXPECT_FALSE(windows_.NotesAsked[0].NewIncident);
    EXPECT_TRUE(windows_.NotesAsked[0].OfferResolved);
    EXPECT_EQ(page->Message(), "Checkout is slow is no longer in the history store.");
    // The read that followed found no incident: nothing is open any more.
    EXPECT_FALSE(page->AddIncidentNoteCommand()->canExecute());
}

TEST_F(MonitorViewModelTest, ANewIncidentWithoutATitleWritesNothing) {
    const auto page = Page(ProjectWith(StoreServer()));
    // The second window is cancelled after its refused Save.
    windows_.Notes = {std::nullopt, IncidentNote{.Title = "  ", .Note = "Looking."}, std::nullopt};

    Run(*page->NewIncidentCommand());  // cancelled
    EXPECT_TRUE(page->Error().isNull());
    Run(*page->NewIncidentCommand());

    EXPECT_EQ(page->Error(), "An incident needs a title of 1 to 200 characters, such as Checkout is slow.");
    EXPECT_EQ(windows_.NoteProblems,
              std::vector<std::string>{"An incident needs a title of 1 to 200 characters, such as Checkout is slow."});
    for (const SqlCall& call : sql_->Statements()) EXPECT_EQ(call.Text.find("INSERT"), std::string::npos);
    ASSERT_EQ(windows_.NotesAsked.size(), 2U);
    EXPECT_EQ(windows_.NotesAsked[0].Heading, "New incident on web");
    EXPECT_TRUE(windows_.NotesAsked[0].NewIncident);
    EXPECT_FALSE(windows_.NotesAsked[0].OfferResolved);
}

// A write the store refuses is told in the window, which keeps the note for the next Save; the
// page's error line says the same until a Save is written.
TEST_F(MonitorViewModelTest, ANewIncidentTheStoreRefusesIsToldInTheWindowAndSavedAgainThere) {
    sql_->FailOpen("Shop", SqlError(245, "Unable to connect."));
    sql_->Answer("INSERT INTO wrenhold.OndrelIncident (", sql::SqlReader({"IncidentId"}, {{std::int64_t{41}}}));
    sql_->Answer("INSERT INTO wrenhold.OndrelIncidentUpdate", sql::SqlReader({"UpdateId"}, {{std::int64_t{77}}}));
    const auto page = Page(ProjectWith(StoreServer()));
    const IncidentNote note{.Title = "Checkout is slow", .Note = "Looking."};
    windows_.Notes = {note, note};
    QString shownOnThePage;
    QObject::connect(page.get(), &MonitorViewModel::errorChanged, page.get(), [&] {
        if (!page->Error().isEmpty()) shownOnThePage = page->Error();
    });

    Run(*page->NewIncidentCommand());

    ASSERT_FALSE(shownOnThePage.isEmpty());
    EXPECT_EQ(windows_.NoteProblems, std::vector<std::string>{shownOnThePage.toStdString()});
    ASSERT_EQ(windows_.NotesAsked.size(), 1U);
    EXPECT_TRUE(page->Error().isNull()) << page->Error().toStdString();
    EXPECT_EQ(page->Message(), "Opened Checkout is slow. It is kept in the history store, for the status page.");
    std::size_t inserts = 0;
    for (const SqlCall& call : sql_->Statements()) {
        if (call.Text.find("INSERT INTO wrenhold.OndrelIncident (") != std::string::npos) ++inserts;
    }
    EXPECT_EQ(inserts, 1U);
}

TEST_F(MonitorViewModelTest, ANewIncidentIsOpenedInAStoreMadeForItAndThenListed) {
    ScriptEmptyStore();
    sql_->FailOpen("Shop", SqlError(208, "Invalid object name 'wrenhold.OndrelIncident'."));
    sql_->Answer("INSERT INTO wrenhold.OndrelIncident (", sql::SqlReader({"IncidentId"}, {{std::int64_t{41}}}));
    sql_->Answer("INSERT INTO wrenhold.OndrelIncidentUpdate", sql::SqlReader({"UpdateId"}, {{std::int64_t{77}}}));
    sql_->Answer(
        "FROM wrenhold.OndrelIncident AS i",
        sql::SqlReader({"IncidentId", "Title", "State", "Monitors", "Groups", "StartedUtc", "ResolvedUtc", "By"},
                       {{std::int64_t{41}, Text("Checkout is slow"), std::int64_t{0}, Text(R"(["web"])"), Cell(),
                         Time(Now), Cell(), Cell()}}));
    sql_->Answer(
        "FROM wrenhold.OndrelIncidentUpdate AS u",
        sql::SqlReader({"IncidentId", "UpdateId", "AtUtc", "State", "Note", "By"},
                       {{std::int64_t{41}, std::int64_t{77}, Time(Now), std::int64_t{0}, Text("Looking."), Cell()}}));
    const auto page = Page(ProjectWith(StoreServer()));
    windows_.Notes = {IncidentNote{.Title = "  Checkout is slow ", .Note = "Looking."}};

    Run(*page->NewIncidentCommand());

    EXPECT_TRUE(page->Error().isNull()) << page->Error().toStdString();
    EXPECT_EQ(page->Message(), "Opened Checkout is slow. It is kept in the history store, for the status page.");
    EXPECT_EQ(Ensures(), 1U);
    std::size_t inserts = 0;
    for (const SqlCall& call : sql_->Statements()) {
        if (call.Text.find("INSERT INTO wrenhold.OndrelIncident (") != std::string::npos) ++inserts;
    }
    EXPECT_EQ(inserts, 1U);  // the first try failed when it opened its connection
    ASSERT_TRUE(page->OpenIncident().has_value());
    EXPECT_EQ(page->OpenIncident()->Id, 41);
    EXPECT_EQ(page->Incidents()->count(), 1);
    EXPECT_TRUE(page->AddIncidentNoteCommand()->canExecute());
}

}  // namespace
}  // namespace wrenhold::desktop::testing
