#include "program/ScriptedPages.h"

#include "common/Commands/AsyncCommand.h"
#include "engine/store/HostReportJsonContext.h"
#include "program/RunningProgram.h"
#include "sql/SqlReader.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::testing {

namespace {

using namespace std::chrono_literals;
using Cell = sql::SqlReader::Cell;
using Time = std::chrono::system_clock::time_point;

constexpr const char* HistoryRead = "SELECT TOP (?) c.CheckId";
constexpr const char* FigureRead = "COUNT_BIG";
constexpr const char* ReportRead = "FROM wrenhold.OndrelHostReport";

// The page alone in a window the size of the main window's right side, in the program's theme.
constexpr const char* WindowQml = R"qml(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import Wrenhold.Common
import Wrenhold.Desktop

ApplicationWindow {
    width: 860
    height: 1500
    Universal.theme: WrenholdStyles.universalTheme
    property MonitorViewModel page: null

    MonitorView {
        anchors.fill: parent
        anchors.margins: 16
        model: page
    }
}
)qml";

ondrel::OndrelMonitor Shop() {
    return {.Name = "Shop", .Kind = ondrel::OndrelKind::Url, .Address = "https://shop.example.test/", .Group = "Web"};
}

ondrel::OndrelMonitor WebHost() {
    return {.Name = "web-01",
            .Kind = ondrel::OndrelKind::Host,
            .Address = "web-01.example.test",
            .Group = "Servers",
            .Services = {"nginx", "cron", "postgresql"},
            .Processes = {"node", "backup-agent"}};
}

ondrel::OndrelMonitor Backup() {
    // A heartbeat's address is its schedule, as the project file's "schedule" gives it.
    return {.Name = "Nightly backup",
            .Kind = ondrel::OndrelKind::Heartbeat,
            .Address = "0 2 * * *",
            .Token = "n1ghtly-backup-7f3a"};
}

const ondrel::OndrelMonitor& MonitorOf(const ondrel::OndrelProject& project, ScriptedPages::Kind kind) {
    return project.Monitors[static_cast<std::size_t>(kind)];
}

Cell TimeCell(Time utc) { return std::chrono::floor<sql::SqlTicks>(utc); }

// One day of checks, newest first, a few slow or down; a URL monitor's from two locations, each with
// a response time that drifts over the day; a heartbeat's and a host's without one.
sql::SqlReader Checks(Time now, int count, ondrel::OndrelKind kind) {
    const bool timed = kind == ondrel::OndrelKind::Url;
    const char* fine = timed ? "Answered 200 OK."
                             : kind == ondrel::OndrelKind::Host ? "Reported 1 minute ago." : "Called on time.";
    std::vector<std::vector<Cell>> rows;
    const auto step = std::chrono::duration_cast<std::chrono::system_clock::duration>(24h) / std::max(count, 1);
    for (int i = 0; i < count; ++i) {
        const bool down = i % 97 == 41;
        const bool slow = !down && i % 53 == 17;
        const double ms = 120 + 60 * std::sin(i / 9.0) + (slow ? 900 : 0);
        const auto state = down ? monitor::HealthState::Critical : slow ? monitor::HealthState::Warning
                                                                        : monitor::HealthState::Ok;
        std::string summary = down ? (timed ? "Answered 503 Service Unavailable." : "Not heard from in time.") : fine;
        rows.push_back({std::int64_t{count - i}, TimeCell(now - 1min - step * i),
                        timed ? Cell(std::string(i % 2 == 0 ? "Oslo" : "Frankfurt")) : Cell(),
                        std::int64_t{static_cast<std::int32_t>(state)}, std::int64_t{down ? 0 : 1},
                        timed && !down ? Cell(std::round(ms)) : Cell(), Cell(), Cell(std::move(summary)), Cell(),
                        Cell(), Cell()});
    }
    return {{"CheckId", "CheckedUtc", "Location", "State", "Up", "ResponseMs", "DaysLeft", "Summary", "Error",
             "Details", "Maintenance"},
            std::move(rows)};
}

template <typename T>
ondrel::ReportList<T> ListOf(std::vector<std::optional<T>> entries) {
    return ondrel::SharedList<std::optional<T>>(std::move(entries));
}

ondrel::MarkedTime Marked(Time utc) {
    const auto sinceEpoch = std::chrono::duration_cast<ondrel::MarkedTime::Ticks>(utc.time_since_epoch());
    // 0001-01-01 to 1970-01-01 in 100 ns ticks.
    constexpr ondrel::MarkedTime::Ticks Epoch{621'355'968'000'000'000};
    return {.SinceYearOne = Epoch + sinceEpoch, .Kind = ondrel::MarkedTime::Mark::Utc};
}

// A report of the host at that minute; the newest one carries drives, services, processes and events.
ondrel::HostReport ReportAt(Time at, int i, bool full) {
    ondrel::HostReport report{.Host = "web-01",
                              .Os = "Debian GNU/Linux 12",
                              .Agent = "1.4.2",
                              .OndrelSeconds = 86400.0 * 9 + 3600 - 60.0 * i,
                              .CpuPercent = std::round(35 + 25 * std::sin(i / 7.0)),
                              .MemoryUsedMb = 5200 + (i % 13) * 40,
                              .MemoryTotalMb = 8192};
    report.Disks = ListOf<ondrel::DiskReport>({ondrel::DiskReport{.Name = "/", .TotalMb = 80000, .FreeMb = 9100 + i},
                                               ondrel::DiskReport{.Name = "/var", .TotalMb = 250000, .FreeMb = 150000}});
    if (!full) return report;
    report.Services = ListOf<ondrel::ServiceReport>(
        {ondrel::ServiceReport{.Name = "nginx", .State = "running", .Running = true},
         ondrel::ServiceReport{.Name = "cron", .State = "running", .Running = true},
         ondrel::ServiceReport{.Name = "postgresql", .State = "failed", .Running = false}});
    report.Processes = ListOf<ondrel::ProcessReport>(
        {ondrel::ProcessReport{.Name = "node", .Count = 4}, ondrel::ProcessReport{.Name = "backup-agent", .Count = 0}});
    report.Events = ListOf<ondrel::EventReport>(
        {ondrel::EventReport{.AtUtc = Marked(at - 5min), .Source = "kernel", .Id = 6,
                             .Message = "EXT4-fs warning: mounting fs with errors, running e2fsck is recommended"},
         ondrel::EventReport{.AtUtc = Marked(at - 42min), .Source = "postgresql", .Id = 1,
                             .Message = "could not bind IPv4 address \"0.0.0.0\": Address already in use"}});
    return report;
}

}  // namespace

ScriptedPages::ScriptedPages(QQmlEngine& engine, int checks, int reports)
    : now_(std::chrono::floor<std::chrono::minutes>(std::chrono::system_clock::now())),
      project_([] {
          ondrel::OndrelProject project;
          project.Path = "/srv/Shop.ondrel.json";
          project.Name = "Shop";
          monitor::WatchedServer store;
          store.Name = "History store";
          store.Target.Server = "sql01.example.test";
          store.Target.Database = "Shop";
          project.Store = store;
          project.Settings.ListenerAddress = "http://monitor.example.test:8450";
          project.Monitors = {Shop(), WebHost(), Backup()};
          return project;
      }()),
      services_([this] {
          desktop::OndrelServicesParts parts = fakes_.CommonParts();
          parts.Account = [](core::CancelToken) -> QCoro::Task<std::shared_ptr<core::identity::ITokenCredential>> {
              co_return std::shared_ptr<core::identity::ITokenCredential>();
          };
          parts.ManagedIdentitySql = [] { return std::unique_ptr<monitor::MonitorSqlServices>(); };
          parts.Clock = [this] { return now_; };
          return parts;
      }()) {
    for (const ondrel::OndrelMonitor& monitor : *project_.Monitors) Script(monitor, checks);
    ScriptReports(WebHost(), reports);

    QQmlComponent component(&engine);
    component.setData(WindowQml, QUrl(QStringLiteral("qrc:/ScriptedPages.qml")));
    std::unique_ptr<QObject> made(component.create());
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    if (window == nullptr) {
        throw std::runtime_error("The page's window could not be made: " + component.errorString().toStdString());
    }
    made.release();
    window_.reset(window);
    window_->show();
    RunningProgram::WaitFor([this] { return window_->isExposed(); }, "the page's window to show");
}

ScriptedPages::~ScriptedPages() { window_.reset(); }

void ScriptedPages::Script(const ondrel::OndrelMonitor& monitor, int checks) {
    const std::string key = ondrel::OndrelProject::KeyOf(project_, monitor);
    fakes_.sql_->AnswerFor(HistoryRead, key, Checks(now_, checks, monitor.Kind));
    const std::int64_t down = checks / 97;
    fakes_.sql_->AnswerFor(FigureRead, key, {{"Checks", "UpChecks"}, {{std::int64_t{checks}, checks - down}}});
}

void ScriptedPages::ScriptReports(const ondrel::OndrelMonitor& monitor, int reports) {
    std::vector<std::vector<Cell>> rows;
    for (int i = 0; i < reports; ++i) {
        const Time at = now_ - 1min - std::chrono::minutes(i * 24 * 60 / std::max(reports, 1));
        rows.push_back({std::int64_t{reports - i}, TimeCell(at), Cell(std::string("10.0.0.21")),
                        Cell(ondrel::HostReportJsonContext::WriteHostReport(ReportAt(at, i, i == 0)))});
    }
    fakes_.sql_->AnswerFor(ReportRead, ondrel::OndrelProject::KeyOf(project_, monitor),
                           {{"ReportId", "ReportedUtc", "From", "Report"}, std::move(rows)});
}

std::unique_ptr<desktop::MonitorViewModel> ScriptedPages::NewPage(Kind kind) {
    return std::make_unique<desktop::MonitorViewModel>(services_, project_, MonitorOf(project_, kind),
                                                       desktop::MonitorViewModel::CheckCallback{},
                                                       [this] { return now_; });
}

void ScriptedPages::Open(desktop::MonitorViewModel* page) {
    window_->setProperty("page", QVariant::fromValue(page));
    if (page != nullptr) page->ReadHistoryCommand()->execute();
}

void ScriptedPages::WaitUntilRead(desktop::MonitorViewModel& page) {
    RunningProgram::WaitFor([&page] { return page.HasHistory() && !page.IsBusy(); }, "the page's reads to end");
    if (!page.Error().isNull()) throw std::runtime_error("The page's read failed: " + page.Error().toStdString());
}

}  // namespace wrenhold::testing
