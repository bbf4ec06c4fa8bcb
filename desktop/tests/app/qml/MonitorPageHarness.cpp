#include "app/qml/MonitorPageHarness.h"

#include "core/runtime/Async.h"
#include "engine/project/OndrelException.h"
#include "engine/store/HostReport.h"
#include "engine/store/HostReportJsonContext.h"
#include "engine/store/MarkedTime.h"
#include "sql/SqlReader.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QVariantList>
#include <QtGlobal>

#include <boost/json/serialize.hpp>
#include <boost/json/value_from.hpp>

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

namespace wrenhold::testing {

namespace {

using namespace std::chrono_literals;

const std::chrono::system_clock::time_point Now =
    std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + std::chrono::hours(9);

ondrel::OndrelMonitor Web() { return {.Name = "web", .Address = "https://shop.example.test/"}; }

ondrel::OndrelMonitor OfKind(const QString& kind) {
    if (kind == "url") return Web();
    if (kind == "heartbeat") {
        return {.Name = "nightly", .Kind = ondrel::OndrelKind::Heartbeat, .Token = "nightly-backup-7f3a"};
    }
    if (kind == "host") {
        return {.Name = "db-host",
                .Kind = ondrel::OndrelKind::Host,
                .Services = ondrel::SharedList<std::string>(std::vector<std::string>{"sshd"}),
                .Processes = ondrel::SharedList<std::string>(std::vector<std::string>{"postgres"})};
    }
    qFatal("No monitor kind is called %s", qPrintable(kind));
}

std::chrono::system_clock::time_point MinutesAgo(const QVariantMap& entry) {
    return Now - std::chrono::minutes(entry["minutesAgo"].toInt());
}

std::optional<std::string> Given(const QVariantMap& entry, const char* name) {
    if (!entry.contains(name)) return std::nullopt;
    return entry[name].toString().toStdString();
}

// The entries of a list in a scripted report, each made by `make`.
template <typename T, typename Make>
ondrel::ReportList<T> ListOf(const QVariant& list, Make make) {
    std::vector<std::optional<T>> entries;
    for (const QVariant& entry : list.toList()) entries.emplace_back(make(entry.toMap()));
    return ondrel::ReportList<T>(std::in_place, std::move(entries));
}

ondrel::HostReport ReportOf(const QVariantMap& entry) {
    ondrel::HostReport report{.Host = Given(entry, "host"),
                              .Os = Given(entry, "os"),
                              .Agent = Given(entry, "agent"),
                              .OndrelSeconds = 86'400 * 3,
                              .CpuPercent = entry["cpu"].toDouble(),
                              .MemoryUsedMb = entry["memoryUsedMb"].toLongLong(),
                              .MemoryTotalMb = entry["memoryTotalMb"].toLongLong()};
    report.Disks = ListOf<ondrel::DiskReport>(entry["disks"], [](const QVariantMap& disk) {
        return ondrel::DiskReport{.Name = Given(disk, "name"),
                                  .TotalMb = disk["totalMb"].toLongLong(),
                                  .FreeMb = disk["freeMb"].toLongLong()};
    });
    report.Services = ListOf<ondrel::ServiceReport>(entry["services"], [](const QVariantMap& service) {
        return ondrel::ServiceReport{
            .Name = Given(service, "name"), .State = Given(service, "state"), .Running = service["running"].toBool()};
    });
    report.Processes = ListOf<ondrel::ProcessReport>(entry["processes"], [](const QVariantMap& process) {
        return ondrel::ProcessReport{.Name = Given(process, "name"), .Count = process["count"].toInt()};
    });
    report.Events = ListOf<ondrel::EventReport>(entry["events"], [](const QVariantMap& event) {
        const auto at = std::chrono::floor<std::chrono::seconds>(MinutesAgo(event));
        return ondrel::EventReport{.AtUtc = *ondrel::MarkedTime::Parse(fmt::format("{:%Y-%m-%dT%H:%M:%S}Z", at)),
                                   .Source = Given(event, "source"),
                                   .Id = event["id"].toInt(),
                                   .Message = Given(event, "message")};
    });
    return report;
}

monitor::HealthState StateNamed(const QString& name) {
    if (name == "ok") return monitor::HealthState::Ok;
    if (name == "warning") return monitor::HealthState::Warning;
    if (name == "critical") return monitor::HealthState::Critical;
    if (name == "failed") return monitor::HealthState::Failed;
    qFatal("No state is called %s", qPrintable(name));
}

using Cell = sql::SqlReader::Cell;

Cell TimeCell(std::chrono::system_clock::time_point utc) { return std::chrono::floor<sql::SqlTicks>(utc); }
Cell TextCell(const QString& text) { return text.toStdString(); }
Cell HoursFromNow(const QVariant& hours) {
    return TimeCell(Now + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                              std::chrono::duration<double, std::ratio<3600>>(hours.toDouble())));
}

// A list of names as the store keeps it: a JSON array, or NULL for none.
Cell NamesCell(const QVariant& names) {
    std::vector<std::string> list;
    for (const QVariant& name : names.toList()) list.push_back(name.toString().toStdString());
    if (list.empty()) return Cell();
    return boost::json::serialize(boost::json::value_from(list));
}

}  // namespace

// Every question answered "No" unless the test scripted a yes for the next one.
class PageDialogs final : public desktop::IDialogService {
public:
    bool NextYes = false;

    QCoro::Task<bool> ConfirmAsync(QString, QString) override { co_return std::exchange(NextYes, false); }
};

// Every dialog cancelled unless the test scripted the next secret or incident note.
class PageWindows final : public desktop::IOndrelWindows {
public:
    std::optional<std::string> NextSecret;
    std::optional<desktop::IncidentNote> NextNote;
    QVariantList NotesAsked;

    QCoro::Task<std::optional<desktop::SqlPasswordAnswer>> AskPasswordAsync(std::string, std::string,
                                                                            std::optional<std::string>) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<monitor::WatchedServer>> AskStoreAsync(std::string, StoreValidator) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<desktop::NewProject>> AskProjectAsync(ProjectValidator) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<std::string>> AskSecretAsync(std::string, std::string, SecretCheck) override {
        co_return std::exchange(NextSecret, std::nullopt);
    }
    QCoro::Task<std::optional<desktop::IncidentNote>> AskIncidentNoteAsync(std::string heading, std::string detail,
                                                                          bool newIncident, ondrel::IncidentState state,
                                                                          bool offerResolved,
                                                                          IncidentSave save) override {
        NotesAsked.append(QVariantMap{{"heading", QString::fromStdString(heading)},
                                      {"detail", QString::fromStdString(detail)},
                                      {"newIncident", newIncident},
                                      {"state", static_cast<int>(state)},
                                      {"offerResolved", offerResolved}});
        std::optional<desktop::IncidentNote> note = std::exchange(NextNote, std::nullopt);
        // A Save the store refuses is followed by Cancel.
        if (!note || (co_await save(*note)).has_value()) co_return std::nullopt;
        co_return note;
    }
    QCoro::Task<std::optional<std::string>> PickProjectAsync() override { co_return std::nullopt; }
    QCoro::Task<std::optional<std::string>> PickKeyFileAsync() override { co_return std::nullopt; }
    QCoro::Task<> OpenFileAsync(std::string) override { co_return; }
    QCoro::Task<> ShowServiceAsync(desktop::ServiceViewModel&) override { co_return; }
};

MonitorPageHarness::MonitorPageHarness()
    : settings_(folder_.Path() / "desktop.json"),
      projects_(folder_.Path() / "ondrel-desktop.json"),
      dialogs_(std::make_unique<PageDialogs>()),
      windows_(std::make_unique<PageWindows>()),
      services_(desktop::OndrelServicesParts{
          .Account = [](core::CancelToken) -> QCoro::Task<std::shared_ptr<core::identity::ITokenCredential>> {
              co_return std::shared_ptr<core::identity::ITokenCredential>();
          },
          .Settings = settings_,
          .Projects = projects_,
          // The pages of projects with a history store read it from the script.
          .Sql = [this](std::shared_ptr<core::identity::ITokenCredential>) {
              return std::shared_ptr<monitor::ISqlService>(sql_);
          },
          .ManagedIdentitySql = [] { return std::unique_ptr<monitor::MonitorSqlServices>(); },
          .Dialogs = *dialogs_,
          .Windows = *windows_,
          .SqlPasswords = passwords_,
          .AlertSecrets = alertSecrets_,
          .OndrelSecrets = ondrelSecrets_,
          .Secrets = *secrets_,
          .SecretBindings = secretBindings_,
          .Runtime = runtime_,
          .RdapBase = "http://127.0.0.1:9/domain/",
          .Clock = [] { return Now; },
          .ProbeOverride = [this](const ondrel::OndrelMonitor& monitor,
                                  core::CancelToken) { return ProbeAsync(monitor); }}) {
    // The store gives every new window, incident and note an id, as SQL Server does.
    sql_->Answer("INSERT INTO wrenhold.OndrelMaintenance", sql::SqlReader({"MaintenanceId"}, {{std::int64_t{41}}}));
    sql_->Answer("INSERT INTO wrenhold.OndrelIncident (", sql::SqlReader({"IncidentId"}, {{std::int64_t{41}}}));
    sql_->Answer("INSERT INTO wrenhold.OndrelIncidentUpdate", sql::SqlReader({"UpdateId"}, {{std::int64_t{77}}}));
    // An incident's state is set on the one row it is kept in.
    sql_->Answer("UPDATE wrenhold.OndrelIncident", monitor::testing::IntRows({1}));
}

MonitorPageHarness::~MonitorPageHarness() {
    // Held checks end, so that no probe outlives the pages.
    release();
}

desktop::MonitorViewModel* MonitorPageHarness::page(bool hasStore) { return pageOf(QStringLiteral("url"), hasStore); }

desktop::MonitorViewModel* MonitorPageHarness::pageOf(const QString& kind, bool hasStore) {
    return pageFor(OfKind(kind), hasStore);
}

desktop::MonitorViewModel* MonitorPageHarness::pageWith(const QVariantMap& given, bool hasStore) {
    ondrel::OndrelMonitor monitor = Web();
    if (given.contains("name")) monitor.Name = given["name"].toString().toStdString();
    if (given.contains("kind")) {
        const auto kind = ondrel::OndrelProject::ParseKind(given["kind"].toString().toStdString());
        if (!kind) qFatal("No kind is called %s", qPrintable(given["kind"].toString()));
        monitor.Kind = *kind;
    }
    if (given.contains("address")) monitor.Address = given["address"].toString().toStdString();
    if (given.contains("user")) monitor.User = given["user"].toString().toStdString();
    if (given.contains("protocol")) monitor.Protocol = given["protocol"].toString().toStdString();
    monitor.SshKey = given["sshKey"].toBool();
    return pageFor(std::move(monitor), hasStore);
}

desktop::MonitorViewModel* MonitorPageHarness::pageFor(ondrel::OndrelMonitor monitor, bool hasStore) {
    ondrel::OndrelProject project;
    project.Path = "/srv/Shop.ondrel.json";
    project.Name = "Shop";
    project.Monitors = {monitor};
    if (hasStore) {
        monitor::WatchedServer store;
        store.Name = "History store";
        store.SignIn = monitor::MonitorSignIn::Windows;
        store.Target.Server = "sql01";
        store.Target.Database = "Shop";
        store.Target.SignIn = sql::SqlSignIn::Windows;
        project.Store = store;
    }
    pages_.push_back(std::make_unique<desktop::MonitorViewModel>(
        services_, std::move(project), std::move(monitor), desktop::MonitorViewModel::CheckCallback{},
        [] { return Now; }));
    // The harness keeps what it hands to QML; the engine must not collect it.
    QQmlEngine::setObjectOwnership(pages_.back().get(), QQmlEngine::CppOwnership);
    return pages_.back().get();
}

void MonitorPageHarness::storeReports(const QVariantList& reports) {
    std::vector<std::vector<sql::SqlReader::Cell>> rows;
    std::int64_t id = static_cast<std::int64_t>(reports.size());
    for (const QVariant& entry : reports) {
        const QVariantMap report = entry.toMap();
        const std::optional<std::string> from = Given(report, "from");
        rows.push_back({id--, std::chrono::floor<sql::SqlTicks>(MinutesAgo(report)),
                        from ? sql::SqlReader::Cell(*from) : sql::SqlReader::Cell(),
                        ondrel::HostReportJsonContext::WriteHostReport(ReportOf(report))});
    }
    sql_->Answer("FROM wrenhold.OndrelHostReport",
                 sql::SqlReader({"ReportId", "ReportedUtc", "From", "Report"}, std::move(rows)));
}

QString MonitorPageHarness::clipboard() const { return QGuiApplication::clipboard()->text(); }

void MonitorPageHarness::storeIncidents(const QVariantList& incidents) {
    std::vector<std::vector<Cell>> rows;
    std::vector<std::vector<Cell>> notes;
    std::int64_t noteId = 1;
    for (const QVariant& entry : incidents) {
        const QVariantMap incident = entry.toMap();
        const std::int64_t id = incident["id"].toLongLong();
        const Cell state = std::int64_t{incident["state"].toInt()};
        const Cell started = HoursFromNow(-incident["hoursAgo"].toDouble());
        const bool resolved = incident["state"].toInt() == static_cast<int>(ondrel::IncidentState::Resolved);
        rows.push_back({id, TextCell(incident["title"].toString()), state, NamesCell(incident["monitors"]), Cell(),
                        started, resolved ? TimeCell(Now) : Cell(), TextCell("ana")});
        for (const QVariant& note : incident["notes"].toList()) {
            notes.push_back({id, noteId++, started, state, TextCell(note.toString()), TextCell("ana")});
        }
    }
    sql_->Answer("FROM wrenhold.OndrelIncident AS i",
                 sql::SqlReader({"IncidentId", "Title", "State", "Monitors", "Groups", "StartedUtc", "ResolvedUtc", "By"},
                                std::move(rows)));
    sql_->Answer("FROM wrenhold.OndrelIncidentUpdate AS u",
                 sql::SqlReader({"IncidentId", "UpdateId", "AtUtc", "State", "Note", "By"}, std::move(notes)));
}

void MonitorPageHarness::storeWindows(const QVariantList& windows) {
    std::vector<std::vector<Cell>> rows;
    for (const QVariant& entry : windows) {
        const QVariantMap window = entry.toMap();
        rows.push_back({window["id"].toLongLong(), TextCell(window["name"].toString()), NamesCell(window["monitors"]),
                        Cell(), HoursFromNow(window["fromHours"]), HoursFromNow(window["toHours"]), TextCell("ana")});
    }
    sql_->Answer("FROM wrenhold.OndrelMaintenance",
                 sql::SqlReader({"MaintenanceId", "Name", "Monitors", "Groups", "StartUtc", "EndUtc", "By"},
                                std::move(rows)));
}

int MonitorPageHarness::statements(const QString& fragment) const {
    int count = 0;
    for (const monitor::testing::SqlCall& call : sql_->Statements()) {
        if (call.Text.find(fragment.toStdString()) != std::string::npos) ++count;
    }
    return count;
}

void MonitorPageHarness::answerSecret(const QString& secret) { windows_->NextSecret = secret.toStdString(); }

void MonitorPageHarness::answerYes() { dialogs_->NextYes = true; }

void MonitorPageHarness::answerNote(const QVariantMap& note) {
    const auto state = static_cast<ondrel::IncidentState>(note["state"].toInt());
    windows_->NextNote = desktop::IncidentNote{
        .Title = note["title"].isNull() ? std::nullopt : std::optional(note["title"].toString().toStdString()),
        .State = state,
        .Note = note["note"].toString().toStdString()};
}

QVariantList MonitorPageHarness::notesAsked() const { return windows_->NotesAsked; }

void MonitorPageHarness::answer(const QVariantMap& check) {
    ondrel::OndrelCheck made{.Monitor = Web(),
                             .CheckedUtc = Now,
                             .State = StateNamed(check["state"].toString()),
                             .Summary = check["summary"].toString().toStdString()};
    made.Up = made.State == monitor::HealthState::Ok || made.State == monitor::HealthState::Warning;
    if (check.contains("responseMs")) made.ResponseMs = check["responseMs"].toDouble();
    if (check.contains("daysLeft")) made.DaysLeft = check["daysLeft"].toInt();
    if (check.contains("error")) made.Error = check["error"].toString().toStdString();
    if (check.contains("details")) {
        std::vector<ondrel::CheckDetail> details;
        for (const QVariant& entry : check["details"].toList()) {
            const QVariantMap detail = entry.toMap();
            details.push_back({detail["name"].toString().toStdString(), detail["value"].toString().toStdString()});
        }
        made.Details = ondrel::SharedList<ondrel::CheckDetail>(std::move(details));
    }
    const std::lock_guard lock(mutex_);
    steps_.push_back({std::move(made), {}});
}

void MonitorPageHarness::storeChecks(const QVariantList& checks) {
    using Cell = sql::SqlReader::Cell;
    std::vector<std::vector<Cell>> rows;
    std::int64_t counted = 0;
    std::int64_t up = 0;
    for (const QVariant& entry : checks) {
        const QVariantMap check = entry.toMap();
        const monitor::HealthState state = StateNamed(check["state"].toString());
        const bool isUp = state == monitor::HealthState::Ok || state == monitor::HealthState::Warning;
        if (state != monitor::HealthState::Failed) {
            ++counted;
            if (isUp) ++up;
        }
        const auto at = Now - std::chrono::minutes(check["minutesAgo"].toInt());
        rows.push_back({static_cast<std::int64_t>(rows.size() + 1),
                        std::chrono::floor<sql::SqlTicks>(at),
                        check.contains("location") ? Cell(check["location"].toString().toStdString()) : Cell(),
                        std::int64_t{static_cast<std::int32_t>(state)},
                        std::int64_t{isUp ? 1 : 0},
                        check.contains("responseMs") ? Cell(check["responseMs"].toDouble()) : Cell(),
                        Cell(),
                        Cell(check["summary"].toString().toStdString()),
                        Cell(),
                        Cell(),
                        Cell()});
    }
    sql_->Answer("SELECT TOP (?) c.CheckId",
                 sql::SqlReader({"CheckId", "CheckedUtc", "Location", "State", "Up", "ResponseMs", "DaysLeft",
                                 "Summary", "Error", "Details", "Maintenance"},
                                std::move(rows)));
    sql_->Answer("COUNT_BIG", sql::SqlReader({"Checks", "UpChecks"}, {{counted, up}}));
}

void MonitorPageHarness::fail(const QString& message) {
    const std::lock_guard lock(mutex_);
    steps_.push_back({std::nullopt, message.toStdString()});
}

void MonitorPageHarness::hold() { held_ = true; }

void MonitorPageHarness::release() { held_ = false; }

std::optional<MonitorPageHarness::Step> MonitorPageHarness::NextStep() {
    const std::lock_guard lock(mutex_);
    if (steps_.empty()) return std::nullopt;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    return step;
}

boost::asio::awaitable<ondrel::OndrelCheck> MonitorPageHarness::ProbeAsync(ondrel::OndrelMonitor monitor) {
    while (held_) co_await core::DelayAsync(1ms, {});
    std::optional<Step> step = NextStep();
    if (!step) throw ondrel::OndrelException("The test gave no check for " + monitor.Name + ".");
    if (!step->Check) throw ondrel::OndrelException(step->Failure);
    co_return *std::move(step->Check);
}

}  // namespace wrenhold::testing
