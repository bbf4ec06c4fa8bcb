#include "app/qml/MonitorPageHarness.h"

#include "core/runtime/Async.h"
#include "engine/project/OndrelException.h"
#include "engine/store/HostReport.h"
#include "engine/store/HostReportJsonContext.h"
#include "engine/store/MarkedTime.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QVariantList>
#include <QtGlobal>

#include <chrono>
#include <utility>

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

// Every question answered "No", every dialog cancelled: the page tests open none on purpose.
class CancellingDialogs final : public desktop::IDialogService {
public:
    QCoro::Task<bool> ConfirmAsync(QString, QString) override { co_return false; }
};

class CancellingWindows final : public desktop::IOndrelWindows {
public:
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
    QCoro::Task<std::optional<std::string>> AskSecretAsync(std::string, std::string) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<desktop::IncidentNote>> AskIncidentNoteAsync(std::string, std::string, bool,
                                                                          ondrel::IncidentState, bool) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<std::string>> PickProjectAsync() override { co_return std::nullopt; }
    QCoro::Task<std::optional<std::string>> PickKeyFileAsync() override { co_return std::nullopt; }
    QCoro::Task<> OpenFileAsync(std::string) override { co_return; }
    QCoro::Task<> ShowServiceAsync(desktop::ServiceViewModel&) override { co_return; }
};

}  // namespace

MonitorPageHarness::MonitorPageHarness()
    : settings_(folder_.Path() / "desktop.json"),
      projects_(folder_.Path() / "ondrel-desktop.json"),
      dialogs_(std::make_unique<CancellingDialogs>()),
      windows_(std::make_unique<CancellingWindows>()),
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
          .Runtime = runtime_,
          .RdapBase = "http://127.0.0.1:9/domain/",
          .Clock = [] { return Now; },
          .ProbeOverride = [this](const ondrel::OndrelMonitor& monitor,
                                  core::CancelToken) { return ProbeAsync(monitor); }}) {}

MonitorPageHarness::~MonitorPageHarness() {
    // Held checks end, so that no probe outlives the pages.
    release();
}

desktop::MonitorViewModel* MonitorPageHarness::page(bool hasStore) { return pageOf(QStringLiteral("url"), hasStore); }

desktop::MonitorViewModel* MonitorPageHarness::pageOf(const QString& kind, bool hasStore) {
    const ondrel::OndrelMonitor monitor = OfKind(kind);
    ondrel::OndrelProject project;
    project.Path = "/srv/Shop.ondrel.json";
    project.Name = "Shop";
    project.Monitors = {monitor};
    if (hasStore) {
        monitor::WatchedServer store;
        store.Name = "History store";
        store.Target.Server = "sql01";
        store.Target.Database = "Shop";
        // Signs in without asking anyone, so a read goes straight to the scripted store.
        store.SignIn = monitor::MonitorSignIn::Windows;
        project.Store = store;
    }
    pages_.push_back(std::make_unique<desktop::MonitorViewModel>(
        services_, std::move(project), monitor, desktop::MonitorViewModel::CheckCallback{}, [] { return Now; }));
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
