// Check all and checking the selected monitor from the main window.
#include "app/ViewModels/MainViewModel.h"

#include "app/Services/CheckRun.h"
#include "app/Services/OndrelServices.h"
#include "app/ViewModels/MonitorRowViewModel.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "app/ViewModels/ProjectItemViewModel.h"
#include "app/Views/OndrelWords.h"
#include "common/Async/RuntimeBridge.h"
#include "common/Commands/AsyncCommand.h"
#include "engine/project/OndrelProject.h"
#include "monitor/HealthRules.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::desktop {

namespace {

// How often Check all takes the results that are in: about once a frame at 60 frames a second.
constexpr std::chrono::milliseconds BatchInterval(16);

// "Checked 3 monitors in Shop: 2 fine, 1 down.": the states in words, each with how many rows are
// in it, in the order each word first comes in the list.
std::string Summary(const std::string& project, std::size_t monitors,
                    const std::vector<std::optional<monitor::HealthState>>& states) {
    std::vector<std::pair<std::string, int>> parts;
    for (const std::optional<monitor::HealthState>& state : states) {
        if (!state) continue;
        std::string word = OndrelWords::State(state);
        const auto part = std::ranges::find(parts, word, &std::pair<std::string, int>::first);
        if (part == parts.end()) {
            parts.emplace_back(std::move(word), 1);
        } else {
            ++part->second;
        }
    }
    std::string summary =
        "Checked " + monitor::HealthRules::Plural(static_cast<std::int32_t>(monitors), "monitor") + " in " + project + ": ";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) summary += ", ";
        summary += std::to_string(parts[i].second) + " " + parts[i].first;
    }
    return summary + ".";
}

}  // namespace

QCoro::Task<> MainViewModel::CheckAllAsync() {
    if (!HasProject()) co_return;
    ondrel::OndrelProject project = *selectedProject_->Project();
    const QString doing = QStringLiteral("Checking ") + QString::fromStdString(project.Name);
    // Named: GCC 12 destroys a capturing lambda written inside a co_await expression twice.
    Work work = [this, project = std::move(project)] { return CheckEveryMonitorAsync(project); };
    co_await ChangeAsync(doing, std::move(work));
}

QCoro::Task<> MainViewModel::CheckEveryMonitorAsync(ondrel::OndrelProject project) {
    // The rows as they are now: a row that goes meanwhile (the project was shown anew) is not shown
    // its check, so that a check never lands on another project's row or page; the check is kept
    // for its project all the same.
    std::vector<QPointer<MonitorRowViewModel>> rows;
    std::vector<ondrel::OndrelMonitor> monitors;
    for (int i = 0; i < monitors_.count(); ++i) {
        rows.emplace_back(RowAt(i));
        monitors.push_back(RowAt(i)->Monitor());
    }

    core::Runtime& runtime = services_.Runtime();
    const CheckRun run(runtime, services_.ProbeFor(project), std::move(monitors),
                       static_cast<std::size_t>(std::max(project.Settings.AtATime, 1)));
    std::vector<std::optional<monitor::HealthState>> states(rows.size());
    std::exception_ptr failure;
    const QPointer<MainViewModel> self(this);
    std::size_t taken = 0;
    while (taken < run.Count()) {
        // Every check that ended since the last batch, shown in one pass: the first as soon as it
        // ends, the rest at most once a frame, so that the window draws between batches however
        // fast the checks end.
        const std::vector<CheckRun::Result> batch = co_await RunOnRuntimeAsync(*this, runtime, run.NextBatchAsync(), {});
        const auto takenAt = std::chrono::steady_clock::now();
        taken += batch.size();
        for (const CheckRun::Result& result : batch) {
            if (result.Failure) {
                if (!failure) failure = result.Failure;
                continue;
            }
            states[result.Index] = result.Check->State;
            MonitorRowViewModel* const row = rows[result.Index];
            if (row != nullptr) {
                ShowCheck(*row, *result.Check);
            } else {
                // Its row went with another selection: the row shows it when the project is shown again.
                checksHere_.Keep(project.Path, *result.Check);
            }
        }
        const auto due = takenAt + BatchInterval;
        if (taken < run.Count() && std::chrono::steady_clock::now() < due) {
            co_await QCoro::sleepUntil(due);
            // The window closed meanwhile: the checks end by themselves and nothing is shown.
            if (!self) co_return;
        }
    }
    if (failure) std::rethrow_exception(failure);

    // What each row shows now, which may be a newer result of the collector.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MonitorRowViewModel* const row = rows[i];
        if (row != nullptr && row->State()) states[i] = row->State();
    }
    SetMessage(QString::fromStdString(Summary(project.Name, project.Monitors.size(), states)));
    RefreshOverview();
}

QCoro::Task<> MainViewModel::CheckMonitorAsync() {
    if (!current_) co_return;
    co_await current_->CheckNowCommand()->ExecuteAsync();
}

}  // namespace wrenhold::desktop
