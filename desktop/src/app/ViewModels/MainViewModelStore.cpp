// Reading the selected project's history store into the main window.
#include "app/ViewModels/MainViewModel.h"

#include "app/Services/OndrelServices.h"
#include "app/Services/StoreReads.h"
#include "app/Services/StoreView.h"
#include "app/ViewModels/AlertRowViewModel.h"
#include "app/ViewModels/MonitorRowViewModel.h"
#include "app/ViewModels/ProjectItemViewModel.h"
#include "common/Async/RuntimeBridge.h"
#include "engine/project/OndrelProject.h"
#include "engine/store/OndrelStore.h"
#include "monitor/HealthRules.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wrenhold::desktop {

namespace {

using monitor::HealthRules;
using monitor::alerts::AlertState;

// Of each monitor's open alerts, the most severe; among equals the first in the store's order,
// which is the earliest fired.
std::unordered_map<std::string, const AlertState*> WorstByKey(const std::vector<AlertState>& open) {
    std::unordered_map<std::string, const AlertState*> worst;
    for (const AlertState& alert : open) {
        const auto [found, added] = worst.try_emplace(alert.ServerKey, &alert);
        if (!added && HealthRules::Severity(alert.State) > HealthRules::Severity(found->second->State)) {
            found->second = &alert;
        }
    }
    return worst;
}

}  // namespace

QCoro::Task<> MainViewModel::RefreshAsync() { return RefreshCoreAsync(true); }

QCoro::Task<> MainViewModel::RefreshCoreAsync(bool askForPasswords) {
    const QPointer<ProjectItemViewModel> entry = selectedProject_;
    if (selectedProject_ == nullptr || isBusy_) co_return;
    co_await LoadAsync(*selectedProject_);
    if (!entry || entry != selectedProject_) co_return;
    ShowProject();
    co_await RefreshStoreAsync(askForPasswords);
}

QCoro::Task<> MainViewModel::RefreshStoreAsync(bool askForPasswords) {
    const QPointer<ProjectItemViewModel> entry = selectedProject_;
    if (!HasProject() || !selectedProject_->Project()->Store) co_return;
    const ondrel::OndrelProject project = *selectedProject_->Project();
    const monitor::WatchedServer server = *project.Store;
    if (!askForPasswords && !services_.HoldsPassword(server)) co_return;

    const QPointer<MainViewModel> self(this);
    if (askForPasswords) {
        std::vector<monitor::WatchedServer> servers{server};
        const bool given = co_await services_.EnsurePasswordsAsync(std::move(servers), std::nullopt);
        if (!self || !given) co_return;
    }

    std::exception_ptr failure;
    try {
        const std::shared_ptr<const ondrel::OndrelStore> store = co_await services_.StoreAsync(project, {});
        if (!self) co_return;
        core::Runtime& runtime = services_.Runtime();
        // Named: GCC 12 destroys a capturing lambda written inside a co_await expression twice.
        auto readMonitors = [store, name = project.Name] { return store->MonitorsAsync(name, {}); };
        const std::vector<ondrel::StoredMonitor> stored =
            co_await ReadMakingAsync(*this, runtime, *store, std::move(readMonitors));

        std::vector<QPointer<MonitorRowViewModel>> rows;
        std::vector<std::string> keys;
        for (int i = 0; i < monitors_.count(); ++i) {
            rows.emplace_back(RowAt(i));
            keys.push_back(RowAt(i)->Key());
        }
        const Time now = Now();
        const StoreView view = co_await RunOnRuntimeAsync(
            *this, runtime, ReadStoreViewAsync(*store, project.Name, std::move(keys), now, {}), {});

        // A read that another selection overtook shows nothing.
        if (entry && entry == selectedProject_) ShowStore(rows, stored, view, now);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    SetError(QString::fromStdString("The history store could not be read: " + ShortText(failure)));
    // What a read of this project showed stays; a project never read says that its read failed
    // instead of showing no alerts.
    if (entry && entry == selectedProject_ && !storedLines_) {
        overview_.ShowUnread(StoreReading::Failed);
        RefreshOverview();
    }
}

void MainViewModel::ShowStore(const std::vector<QPointer<MonitorRowViewModel>>& rows,
                              const std::vector<ondrel::StoredMonitor>& monitors, const StoreView& view, Time now) {
    std::unordered_map<std::string, const ondrel::StoredMonitor*> byKey;
    for (const ondrel::StoredMonitor& monitor : monitors) byKey.try_emplace(monitor.MonitorKey, &monitor);
    const std::unordered_map<std::string, const AlertState*> worst = WorstByKey(view.OpenAlerts);
    for (const QPointer<MonitorRowViewModel>& guard : rows) {
        MonitorRowViewModel* const row = guard;
        if (row == nullptr) continue;
        const auto stored = byKey.find(row->Key());
        if (stored == byKey.end()) continue;
        const auto alert = worst.find(row->Key());
        row->ShowStored(*stored->second, alert == worst.end() ? nullptr : alert->second, now);
    }

    std::vector<const AlertState*> open;
    open.reserve(view.OpenAlerts.size());
    for (const AlertState& alert : view.OpenAlerts) open.push_back(&alert);
    std::ranges::stable_sort(open, [](const AlertState* a, const AlertState* b) {
        const int severityA = HealthRules::Severity(a->State);
        const int severityB = HealthRules::Severity(b->State);
        if (severityA != severityB) return severityA > severityB;
        return a->UpdatedUtc > b->UpdatedUtc;
    });
    std::vector<std::unique_ptr<QObject>> alertRows;
    alertRows.reserve(open.size());
    for (const AlertState* alert : open) alertRows.push_back(std::make_unique<AlertRowViewModel>(*alert, now));
    alerts_.Replace(std::move(alertRows));

    storedLines_ = view.Lines;
    RefreshOverview();
    overview_.ShowAlerts(view.RecentAlerts, now, [this](const QString& name) { OpenByName(name); });
}

}  // namespace wrenhold::desktop
