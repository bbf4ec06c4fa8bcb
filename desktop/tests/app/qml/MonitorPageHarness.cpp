#include "app/qml/MonitorPageHarness.h"

#include "core/runtime/Async.h"
#include "engine/project/OndrelException.h"
#include "sql/SqlReader.h"

#include <QQmlEngine>
#include <QVariantList>
#include <QtGlobal>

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

desktop::MonitorViewModel* MonitorPageHarness::page(bool hasStore) {
    ondrel::OndrelProject project;
    project.Path = "/srv/Shop.ondrel.json";
    project.Name = "Shop";
    project.Monitors = {Web()};
    if (hasStore) {
        monitor::WatchedServer store;
        store.Name = "History store";
        store.Target.Server = "sql01";
        store.Target.Database = "Shop";
        store.Target.SignIn = sql::SqlSignIn::Windows;
        store.SignIn = monitor::MonitorSignIn::Windows;
        project.Store = store;
    }
    pages_.push_back(std::make_unique<desktop::MonitorViewModel>(
        services_, std::move(project), Web(), desktop::MonitorViewModel::CheckCallback{}, [] { return Now; }));
    // The harness keeps what it hands to QML; the engine must not collect it.
    QQmlEngine::setObjectOwnership(pages_.back().get(), QQmlEngine::CppOwnership);
    return pages_.back().get();
}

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
