#pragma once

#include "app/Services/OndrelServices.h"
#include "app/Services/ProjectStore.h"
#include "app/Services/ServicesTesting.h"
#include "app/ViewModels/MainViewModel.h"
#include "app/ViewModels/MonitorRowViewModel.h"
#include "app/ViewModels/ProjectItemViewModel.h"
#include "app/ViewModels/ProjectTesting.h"
#include "common/Settings/SettingsStore.h"
#include "common/ViewModels/AccountFakes.h"
#include "common/ViewModels/AccountViewModel.h"
#include "core/runtime/Async.h"
#include "core/runtime/Runtime.h"
#include "engine/project/OndrelProject.h"
#include "monitor/alerts/AlertSecrets.h"
#include "monitor/alerts/AlertSender.h"
#include "qtsupport/EventLoop.h"
#include "qtsupport/Gate.h"
#include "support/MemorySecretStore.h"
#include "support/ScriptedSqlService.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// What the tests of the main window's model share: a services hub over fakes (a scripted SQL
// service, a secret store in memory, scripted windows, a gated probe) and project files in a
// folder of their own.
namespace wrenhold::desktop::testing {

using namespace std::chrono_literals;

// The fixed now of every test.
inline const std::chrono::system_clock::time_point Now =
    std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + std::chrono::hours(9);

// A check function that holds every check until the test lets it end, recording how many run at
// once and the order in which the monitors came. Safe to call from the runtime's threads.
class GatedProbe {
public:
    OndrelServicesParts::CheckFunction Function() {
        return [this](const ondrel::OndrelMonitor& monitor, core::CancelToken) { return CheckAsync(monitor); };
    }

    // Lets `count` more of the held checks end (in no particular order).
    void Release(int count) {
        const std::lock_guard lock(mutex_);
        permits_ += count;
    }
    // Lets the named monitor's held checks end.
    void Let(const std::string& monitor) {
        const std::lock_guard lock(mutex_);
        let_.insert(monitor);
    }
    // Lets every check end from now on.
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
    }
    // The state the monitor's checks find; fine when not set.
    void Answer(const std::string& monitor, monitor::HealthState state) {
        const std::lock_guard lock(mutex_);
        states_[monitor] = state;
    }
    // The monitor's checks fail with a failure of the check function itself.
    void Break(const std::string& monitor) {
        const std::lock_guard lock(mutex_);
        broken_.insert(monitor);
    }

    [[nodiscard]] int Running() const {
        const std::lock_guard lock(mutex_);
        return running_;
    }
    [[nodiscard]] int Highest() const {
        const std::lock_guard lock(mutex_);
        return highest_;
    }
    [[nodiscard]] std::vector<std::string> Started() const {
        const std::lock_guard lock(mutex_);
        return started_;
    }
    // The monitors whose checks have ended, in the order they ended.
    [[nodiscard]] std::vector<std::string> Ended() const {
        const std::lock_guard lock(mutex_);
        return ended_;
    }

private:
    boost::asio::awaitable<ondrel::OndrelCheck> CheckAsync(ondrel::OndrelMonitor monitor) {
        {
            const std::lock_guard lock(mutex_);
            started_.push_back(monitor.Name);
            highest_ = std::max(highest_, ++running_);
        }
        while (!Pass(monitor.Name)) co_await core::DelayAsync(1ms, {});
        monitor::HealthState state = monitor::HealthState::Ok;
        bool broken = false;
        {
            const std::lock_guard lock(mutex_);
            --running_;
            ended_.push_back(monitor.Name);
            if (const auto found = states_.find(monitor.Name); found != states_.end()) state = found->second;
            broken = broken_.contains(monitor.Name);
        }
        if (broken) throw std::runtime_error("The probe of " + monitor.Name + " broke.");
        const bool up = state == monitor::HealthState::Ok;
        co_return ondrel::OndrelCheck{.Monitor = monitor,
                                      .CheckedUtc = Now,
                                      .State = state,
                                      .Up = up,
                                      .Summary = up ? "Answered 200 OK." : "No answer.",
                                      .ResponseMs = 120.0};
    }

    bool Pass(const std::string& monitor) {
        const std::lock_guard lock(mutex_);
        if (open_ || let_.contains(monitor)) return true;
        if (permits_ == 0) return false;
        --permits_;
        return true;
    }

    mutable std::mutex mutex_;
    int permits_ = 0;
    bool open_ = false;
    int running_ = 0;
    int highest_ = 0;
    std::vector<std::string> started_;
    std::vector<std::string> ended_;
    std::set<std::string> let_;
    std::map<std::string, monitor::HealthState> states_;
    std::set<std::string> broken_;
};

inline ondrel::OndrelMonitor UrlMonitor(std::string name, std::optional<std::string> group = std::nullopt) {
    return {.Name = std::move(name),
            .Kind = ondrel::OndrelKind::Url,
            .Address = "https://shop.example.test/",
            .Group = std::move(group)};
}

// A history store on the scripted service's database "Shop".
inline monitor::WatchedServer StoreOf(monitor::MonitorSignIn signIn) {
    monitor::WatchedServer server;
    server.Name = "History store";
    server.SignIn = signIn;
    server.Target = {.Server = "sql01",
                     .Database = "Shop",
                     .SignIn = signIn == monitor::MonitorSignIn::SqlLogin ? sql::SqlSignIn::SqlLogin
                               : signIn == monitor::MonitorSignIn::Entra  ? sql::SqlSignIn::Entra
                                                                          : sql::SqlSignIn::Windows,
                     .TrustServerCertificate = false,
                     .UserName = signIn == monitor::MonitorSignIn::SqlLogin ? std::optional<std::string>("ops")
                                                                            : std::nullopt};
    return server;
}

// What a test's project file holds besides its name and monitors.
struct ProjectParts {
    std::optional<monitor::WatchedServer> Store{};
    std::int32_t AtATime = 8;
    monitor::alerts::AlertSettings Alerts{};
    std::optional<ondrel::StatusPageSettings> StatusPage{};
};

// Holds the gated probe in a base of its own, made before the runtime and ended after it: the
// runtime's threads may still be running a held check when a test ends.
struct GatedProbeFirst {
    GatedProbe probe_;
};

class MainViewModelFixture : public ::testing::Test,
                             protected GatedProbeFirst,
                             protected ServicesFakes<ScriptedDialogs, ProjectWindows> {
protected:
    ~MainViewModelFixture() override {
        // Nothing the model left running may reach the hub once it is gone.
        probe_.Open();
        model_.reset();
    }

    OndrelServicesParts Parts() {
        OndrelServicesParts parts = CommonParts();
        parts.Account = [this](core::CancelToken) -> QCoro::Task<std::shared_ptr<core::identity::ITokenCredential>> {
            if (accountGate_ != nullptr) co_await accountGate_->PassAsync();
            co_return std::make_shared<FixedCredential>();
        };
        parts.Clock = [] { return Now; };
        parts.ProbeOverride = probe_.Function();
        parts.AccountModel = &account_;
        // A test that sends alerts gives its own sender, which trusts its own certificate authority.
        parts.AlertSenderOverride = [this] {
            if (!alertSender_) ADD_FAILURE() << "An alert sender was asked for, and the test gave none.";
            return alertSender_;
        };
        return parts;
    }

    // Writes the project file `fileName` into the test's folder and gives its path.
    std::string WriteProject(const std::string& fileName, const std::string& name,
                             const std::vector<ondrel::OndrelMonitor>& monitors, const ProjectParts& parts = {}) {
        ondrel::OndrelSettings settings;
        settings.AtATime = parts.AtATime;
        const std::string path = (folder_.Path() / fileName).string();
        std::ofstream(path, std::ios::binary)
            << ondrel::OndrelProject::ToJson(name, parts.Store, monitors, settings, parts.Alerts, {}, parts.StatusPage);
        return path;
    }
    // Writes the project file and puts it on the project list.
    std::string ListProject(const std::string& fileName, const std::string& name,
                            const std::vector<ondrel::OndrelMonitor>& monitors, const ProjectParts& parts = {}) {
        std::string path = WriteProject(fileName, name, monitors, parts);
        projects_.Add(path);
        return path;
    }

    // The model over the files listed so far, made on first use.
    MainViewModel& Model() {
        if (!model_) model_ = std::make_unique<MainViewModel>(hub_, [] { return Now; });
        return *model_;
    }
    // Lists, loads and selects one project, as the start does.
    MainViewModel& Started() {
        Await(Model().StartAsync());
        return *model_;
    }

    [[nodiscard]] MonitorRowViewModel& Row(int index) {
        return *qobject_cast<MonitorRowViewModel*>(Model().Monitors()->at(index));
    }
    [[nodiscard]] ProjectItemViewModel& Entry(int index) {
        return *qobject_cast<ProjectItemViewModel*>(Model().Projects()->at(index));
    }

    // Processes events until the condition holds; fails the test when it does not in time.
    static void WaitFor(const std::function<bool()>& condition, const char* what) {
        if (!wrenhold::testing::ProcessEventsUntil(condition)) ADD_FAILURE() << "Timed out waiting for " << what;
    }
    // Lets the events that are due run, for a test that checks that nothing happens.
    static void Settle() { static_cast<void>(wrenhold::testing::ProcessEventsUntil([] { return false; }, 200ms)); }

    // The scripted service's statements whose text holds the fragment.
    [[nodiscard]] std::size_t Statements(const std::string& fragment) const {
        const std::vector<monitor::testing::SqlCall> statements = sql_->Statements();
        return static_cast<std::size_t>(std::ranges::count_if(statements, [&](const monitor::testing::SqlCall& call) {
            return call.Text.find(fragment) != std::string::npos;
        }));
    }

    std::shared_ptr<FakeSignInService> signIn_ = std::make_shared<FakeSignInService>();
    AccountViewModel account_{runtime_, signIn_, settings_};
    // What the hub hands out as the sender of test alerts.
    std::shared_ptr<const monitor::alerts::AlertSender> alertSender_;
    // When set, an Entra store's credential is given only once the gate opens.
    wrenhold::testing::Gate* accountGate_ = nullptr;
    OndrelServices hub_{Parts()};
    std::unique_ptr<MainViewModel> model_;
};

}  // namespace wrenhold::desktop::testing
