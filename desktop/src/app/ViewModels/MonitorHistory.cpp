// The monitor page's history: reading the checks of the chosen span from the history store, the
// response chart, and the availability of the last day and the last 30 days.
#include "app/Services/OndrelServices.h"
#include "app/Services/StoreReads.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "app/ViewModels/Sparkline.h"
#include "app/Views/OndrelWords.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/text/Text.h"
#include "monitor/HealthRules.h"

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_map>
#include <utility>

namespace wrenhold::desktop {

namespace {

using namespace std::chrono_literals;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Whether the check counts towards availability: it was judged, not failed or unknown.
bool Counts(std::optional<monitor::HealthState> state) {
    return state == monitor::HealthState::Ok || state == monitor::HealthState::Warning ||
           state == monitor::HealthState::Critical;
}

}  // namespace

QCoro::Task<> MonitorViewModel::ReadHistoryAsync() {
    if (!project_.Store) co_return;
    const bool known = co_await EnsureStorePasswordAsync();
    if (!known) co_return;
    Work work = [this, project = project_] { return ReadHistoryCoreAsync(project); };
    co_await ChangeAsync(QStringLiteral("Reading the history"), std::move(work));
}

QCoro::Task<> MonitorViewModel::ReadHistoryCoreAsync(ondrel::OndrelProject project) {
    // Named, not a temporary of the co_await: GCC 12 destroys such a temporary twice.
    Read read = [this, project = std::move(project)](core::CancelToken token) {
        return ReadHistoryWorkAsync(project, std::move(token));
    };
    std::exception_ptr failure;
    try {
        co_await ReadNewestAsync(std::move(read));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    // Figures never read stay "-", now with the note that the read failed rather than that it is
    // still to come; figures read before stay as they were.
    if (ondrelState_ != OndrelState::Shown) {
        ondrelState_ = OndrelState::Failed;
        ShowMissingOndrel();
    }
    std::rethrow_exception(failure);
}

QCoro::Task<> MonitorViewModel::ReadNewestAsync(Read read) {
    if (newestRead_) newestRead_->Cancel();
    newestRead_.emplace();
    const core::CancelToken token = newestRead_->Token();
    std::exception_ptr failure;
    try {
        co_await read(token);
    } catch (...) {
        failure = std::current_exception();
    }
    if (newestRead_ && newestRead_->Token() == token) newestRead_.reset();
    // An overtaken read says nothing, not even how it failed: the newer read speaks for the page.
    if (failure && !token.IsCancellationRequested()) std::rethrow_exception(failure);
}

QCoro::Task<> MonitorViewModel::ReadHistoryWorkAsync(ondrel::OndrelProject project, core::CancelToken token) {
    const std::shared_ptr<const ondrel::OndrelStore> store = co_await services_.StoreAsync(project, token);
    token.ThrowIfCancellationRequested();
    if (!store) co_return;
    core::Runtime& runtime = services_.Runtime();
    const Time now = Now();
    const int hours = SpanHours();
    const std::string key = ondrel::OndrelProject::KeyOf(project, monitor_);
    const Time to = now + 1min;

    // A cancelled await resumes here before the store's work has ended: the work keeps the store.
    const Time from = now - std::chrono::hours(hours);
    const auto read = [&store, &key, &token, from, to] {
        return KeepingAlive(store, store->HistoryAsync(key, from, to, MostChecks, token));
    };
    const std::vector<ondrel::StoredCheck> stored = co_await ReadMakingAsync(*this, runtime, *store, read, token);
    const ondrel::OndrelFigure day = co_await RunOnRuntimeAsync(
        *this, runtime, KeepingAlive(store, store->OndrelAsync(key, now - 24h, to, token)), token);
    const ondrel::OndrelFigure month = co_await RunOnRuntimeAsync(
        *this, runtime, KeepingAlive(store, store->OndrelAsync(key, now - 24h * 30, to, token)), token);
    // A result that arrived just before a newer read began is as stale as one that arrives after.
    token.ThrowIfCancellationRequested();

    ShowHistory(stored, now, hours);
    ondrelState_ = OndrelState::Shown;
    SetOndrel(Text(OndrelWords::Percent(day)), Text(OndrelWords::Counted(day)), Text(OndrelWords::Percent(month)),
              Text(OndrelWords::Counted(month)));

    const std::vector<ondrel::MaintenanceWindow> kept = co_await RunOnRuntimeAsync(
        *this, runtime, KeepingAlive(store, store->MaintenanceAsync(project.Name, now, token)), token);
    token.ThrowIfCancellationRequested();
    std::vector<ondrel::MaintenanceWindow> windows(project.Maintenance.begin(), project.Maintenance.end());
    windows.insert(windows.end(), kept.begin(), kept.end());
    SetMaintenanceNote(Text(MaintenanceWords(monitor_, windows, now, true)));
    SetStartedWindow(StartedAmong(kept, now));

    const std::vector<ondrel::OndrelIncident> incidents = co_await RunOnRuntimeAsync(
        *this, runtime, KeepingAlive(store, store->IncidentsAsync(project.Name, now - 24h * 30, token)), token);
    token.ThrowIfCancellationRequested();
    ShowIncidents(incidents, now);

    if (IsHost()) co_await ReadReportsCoreAsync(std::move(project), std::move(token));
}

void MonitorViewModel::ShowHistory(const std::vector<ondrel::StoredCheck>& stored, Time now, int hours) {
    // Checks made here stay only while the collector has stored nothing as new, and inside the span.
    const Time newestStored = stored.empty() ? Time::min() : stored.front().CheckedUtc;
    const Time spanStart = now - std::chrono::hours(hours);
    std::vector<std::unique_ptr<QObject>> old = checks_.TakeAll();
    std::vector<std::unique_ptr<QObject>> rows;
    rows.reserve(stored.size() + old.size());
    for (std::unique_ptr<QObject>& taken : old) {
        const auto& row = static_cast<const CheckRowViewModel&>(*taken);
        if (row.Here() && row.CheckedUtc() > newestStored && row.CheckedUtc() >= spanStart) {
            rows.push_back(std::move(taken));
        }
    }
    for (const ondrel::StoredCheck& check : stored) rows.push_back(CheckRowViewModel::Of(check));
    checks_.Replace(std::move(rows));

    // The latest check is the newest made here or from the project's own location.
    const QString location = Text(project_.Settings.Location.value_or(std::string()));
    const bool anyLocation = project_.Settings.Location.has_value();
    CheckRowViewModel* latest = nullptr;
    for (int i = 0; i < checks_.count() && latest == nullptr; ++i) {
        auto* row = static_cast<CheckRowViewModel*>(checks_.at(i));
        const bool sameLocation = row->Location().isNull()
                                      ? !anyLocation
                                      : anyLocation && row->Location().compare(location, Qt::CaseInsensitive) == 0;
        if (row->Here() || sameLocation) latest = row;
    }
    if (latest == nullptr && !checks_.empty()) latest = static_cast<CheckRowViewModel*>(checks_.at(0));
    SetLatest(latest);
    SetState(latest ? latest->State() : std::nullopt);
    // The rows not kept go only now, once nothing points at them.
    old.clear();

    // The newest check of each location, when the collector checks from more than one.
    std::vector<const ondrel::StoredCheck*> newestOfEach;
    std::unordered_map<std::string, std::size_t> seen;
    for (const ondrel::StoredCheck& check : stored) {
        if (!check.Location) continue;
        if (seen.try_emplace(text::FoldCase(*check.Location), newestOfEach.size()).second) {
            newestOfEach.push_back(&check);
        }
    }
    std::vector<std::unique_ptr<QObject>> locations;
    if (newestOfEach.size() > 1) {
        for (const ondrel::StoredCheck* check : newestOfEach) locations.push_back(CheckRowViewModel::Of(*check));
    }
    locations_.Replace(std::move(locations));

    SetHasHistory();
    AnnounceChecks();
    ShowChart();
}

void MonitorViewModel::ShowChart() {
    std::vector<TimedValue> points;
    for (int i = 0; i < checks_.count(); ++i) {
        const auto* row = static_cast<const CheckRowViewModel*>(checks_.at(i));
        if (row->ResponseMs()) points.push_back({row->CheckedUtc(), *row->ResponseMs()});
    }
    std::ranges::stable_sort(points, {}, &TimedValue::At);

    QString note;
    if (!points.empty()) {
        const auto [smallest, largest] = std::ranges::minmax(points, {}, &TimedValue::Value);
        const QString span = HourChoices().at(static_cast<int>(SpanIndex()));
        note = Text(monitor::HealthRules::Plural(static_cast<std::int32_t>(points.size()), "check")) +
               QStringLiteral(" over ") + span.toLower() + QStringLiteral(", from ") +
               Text(ondrel::OndrelCheck::Milliseconds(smallest.Value)) + QStringLiteral(" to ") +
               Text(ondrel::OndrelCheck::Milliseconds(largest.Value)) + QStringLiteral(", ") +
               Text(ondrel::OndrelCheck::Milliseconds(points.back().Value)) + QStringLiteral(" last");
    } else if (checks_.empty()) {
        note = QStringLiteral("");
    } else if (IsHeartbeat()) {
        note = QStringLiteral("A heartbeat has no response time: the chart shows the calls it had.");
    } else if (IsHost()) {
        note = QStringLiteral("A host has no response time: its CPU, memory and disk are charted above.");
    } else {
        note = QStringLiteral("No response times yet.");
    }
    SetChart(Sparkline::Of(points), std::move(note));
}

void MonitorViewModel::ShowLocalOndrel() {
    ondrel::OndrelFigure figure;
    for (int i = 0; i < checks_.count(); ++i) {
        const auto* row = static_cast<const CheckRowViewModel*>(checks_.at(i));
        if (!Counts(row->State())) continue;
        ++figure.Checks;
        ++(row->Up() ? figure.Up : figure.Down);
    }
    ondrelState_ = OndrelState::Shown;
    SetOndrel(Text(OndrelWords::Percent(figure)), Text(OndrelWords::Counted(figure)) + QStringLiteral(" here"),
              QStringLiteral("-"), QStringLiteral("No history store"));
}

void MonitorViewModel::ShowMissingOndrel() {
    if (ondrelState_ == OndrelState::Shown) return;
    const QString note = !HasStore()                     ? QStringLiteral("No history store")
                         : ondrelState_ == OndrelState::Failed ? QStringLiteral("Could not be read")
                                                       : QStringLiteral("Not read yet");
    SetOndrel(QStringLiteral("-"), note, QStringLiteral("-"), note);
}

}  // namespace wrenhold::desktop
