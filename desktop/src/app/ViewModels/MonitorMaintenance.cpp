// The monitor page's maintenance and incident state: the maintenance sentence, the window started on
// this page, and the incidents about the monitor.
#include "app/Services/IOndrelWindows.h"
#include "app/Services/OndrelServices.h"
#include "app/Services/StoreReads.h"
#include "app/Services/UserAccount.h"
#include "app/ViewModels/IncidentRowViewModel.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "app/Views/OndrelWords.h"
#include "common/Commands/AsyncCommand.h"
#include "core/text/Text.h"

#include <algorithm>
#include <utility>

namespace wrenhold::desktop {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

std::string MonitorViewModel::MaintenanceWords(const ondrel::OndrelMonitor& monitor,
                                               const std::vector<ondrel::MaintenanceWindow>& windows, Time now,
                                               bool hasStore) {
    std::vector<const ondrel::MaintenanceWindow*> covering;
    for (const ondrel::MaintenanceWindow& window : windows) {
        if (window.Covers(monitor)) covering.push_back(&window);
    }
    for (const ondrel::MaintenanceWindow* window : covering) {
        if (const auto running = window->ActiveAt(now)) {
            return "In maintenance: " + window->Name + ", until " + OndrelWords::Local(running->End) +
                   ". No alert opens for it, and its checks do not count against its ondrel.";
        }
    }
    const std::string hint = hasStore ? "Start a window here while you work on it, so no alert opens."
                                      : "Plan a window in the project file's \"maintenance\".";
    const ondrel::MaintenanceWindow* first = nullptr;
    std::optional<ondrel::MaintenanceOccurrence> firstNext;
    for (const ondrel::MaintenanceWindow* window : covering) {
        const auto next = window->NextAt(now);
        if (next && (!firstNext || next->Start < firstNext->Start)) {
            first = window;
            firstNext = next;
        }
    }
    if (first != nullptr) {
        return "Next: " + first->Name + ", from " + OndrelWords::Local(firstNext->Start) + ". " + hint;
    }
    return "Not in maintenance. " + hint;
}

std::optional<ondrel::MaintenanceWindow> MonitorViewModel::StartedAmong(
    const std::vector<ondrel::MaintenanceWindow>& stored, Time now) const {
    for (const ondrel::MaintenanceWindow& window : stored) {
        if (window.Monitors.size() == 1 && text::EqualsIgnoreCase(window.Monitors[0], monitor_.Name) &&
            window.Groups.empty() && window.ActiveAt(now)) {
            return window;
        }
    }
    return std::nullopt;
}

void MonitorViewModel::ShowIncidents(const std::vector<ondrel::OndrelIncident>& incidents, Time now) {
    std::vector<std::unique_ptr<QObject>> rows;
    std::optional<ondrel::OndrelIncident> open;
    for (const ondrel::OndrelIncident& incident : incidents) {
        if (!incident.Covers(monitor_)) continue;
        rows.push_back(std::make_unique<IncidentRowViewModel>(incident, now));
        if (!open && incident.Open()) open = incident;
    }
    incidents_.Replace(std::move(rows));
    SetOpenIncident(std::move(open));
    SetIncidentsNote(QStringLiteral("No incidents about this monitor are open or were resolved in the last 30 days."));
    emit incidentsChanged();
    emit propertyChanged(QStringLiteral("hasIncidents"));
}

// The commands.

AsyncCommand* MonitorViewModel::StartMaintenanceCommand() {
    if (!startMaintenanceCommand_) {
        startMaintenanceCommand_ =
            MakeCommand([this] { return StartMaintenanceAsync(); }, [this] { return !isBusy_ && HasStore(); });
    }
    return startMaintenanceCommand_.get();
}

AsyncCommand* MonitorViewModel::EndMaintenanceCommand() {
    if (!endMaintenanceCommand_) {
        endMaintenanceCommand_ = MakeCommand([this] { return EndMaintenanceAsync(); },
                                             [this] { return !isBusy_ && startedWindow_.has_value(); });
    }
    return endMaintenanceCommand_.get();
}

AsyncCommand* MonitorViewModel::NewIncidentCommand() {
    if (!newIncidentCommand_) {
        newIncidentCommand_ =
            MakeCommand([this] { return NewIncidentAsync(); }, [this] { return !isBusy_ && HasStore(); });
    }
    return newIncidentCommand_.get();
}

AsyncCommand* MonitorViewModel::AddIncidentNoteCommand() {
    if (!addIncidentNoteCommand_) {
        addIncidentNoteCommand_ = MakeCommand([this] { return AddIncidentNoteAsync(); },
                                              [this] { return !isBusy_ && openIncident_.has_value(); });
    }
    return addIncidentNoteCommand_.get();
}

QCoro::Task<> MonitorViewModel::StartMaintenanceAsync() {
    if (!project_.Store) co_return;
    const bool known = co_await EnsureStorePasswordAsync();
    if (!known) co_return;
    Work work = [this, project = project_] { return StartMaintenanceWorkAsync(project); };
    co_await ChangeAsync(QStringLiteral("Starting maintenance"), std::move(work));
}

QCoro::Task<> MonitorViewModel::StartMaintenanceWorkAsync(ondrel::OndrelProject project) {
    const std::shared_ptr<const ondrel::OndrelStore> store = co_await services_.StoreAsync(project, {});
    if (!store) co_return;
    const Time now = Now();
    const int minutes =
        Minutes[static_cast<std::size_t>(std::clamp(maintenanceLength_, 0, static_cast<int>(Minutes.size()) - 1))];
    const std::vector<std::string> monitors(1, monitor_.Name);
    const ondrel::MaintenanceWindow window = ondrel::MaintenanceWindow::ByHand(
        project, "Maintenance", monitors, {}, minutes, std::nullopt, UserAccountName(), now);
    const auto write = [&store, &project, &window, now] {
        return store->StartMaintenanceAsync(project.Name, window, now, {});
    };
    const ondrel::MaintenanceWindow started = co_await ReadMakingAsync(*this, services_.Runtime(), *store, write);
    co_await ReadHistoryCoreAsync(project);
    SetMessage(QStringLiteral("Maintenance started on ") + Text(monitor_.Name) + QStringLiteral(" until ") +
               Text(OndrelWords::Local(started.ToUtc.value_or(now))) +
               QStringLiteral(". No alert opens for it, and the collector takes it in its next round."));
}

QCoro::Task<> MonitorViewModel::EndMaintenanceAsync() {
    const std::optional<ondrel::MaintenanceWindow> window = startedWindow_;
    // No password is asked: the read that found the window already had it.
    if (!project_.Store || !window || !window->Id) co_return;
    Work work = [this, project = project_, id = *window->Id] { return EndMaintenanceWorkAsync(project, id); };
    co_await ChangeAsync(QStringLiteral("Ending maintenance"), std::move(work));
}

QCoro::Task<> MonitorViewModel::EndMaintenanceWorkAsync(ondrel::OndrelProject project, std::int64_t id) {
    const std::shared_ptr<const ondrel::OndrelStore> store = co_await services_.StoreAsync(project, {});
    if (!store) co_return;
    static_cast<void>(co_await RunOnRuntimeAsync(*this, services_.Runtime(),
                                                 store->EndMaintenanceAsync(project.Name, id, Now(), {}), {}));
    co_await ReadHistoryCoreAsync(project);
    SetMessage(QStringLiteral("Maintenance on ") + Text(monitor_.Name) +
               QStringLiteral(" ended. Alerts open again from the collector's next round."));
}

QCoro::Task<> MonitorViewModel::NewIncidentAsync() {
    if (!project_.Store) co_return;
    // The password is asked before the window opens, as the window's Save writes to the store.
    const bool known = co_await EnsureStorePasswordAsync();
    if (!known) co_return;
    IOndrelWindows::IncidentSave save = [this, project = project_](IncidentNote note) {
        WindowWork work = [this, project, note = std::move(note)](bool& written) {
            return NewIncidentWorkAsync(project, note, written);
        };
        return SaveFromWindowAsync(QStringLiteral("Opening the incident"), std::move(work));
    };
    static_cast<void>(co_await services_.Windows().AskIncidentNoteAsync(
        "New incident on " + monitor_.Name, "", true, ondrel::IncidentState::Investigating, false, std::move(save)));
}

QCoro::Task<std::optional<std::string>> MonitorViewModel::SaveFromWindowAsync(QString doing, WindowWork work) {
    bool written = false;
    Work run = [&work, &written] { return work(written); };
    co_await ChangeAsync(std::move(doing), std::move(run));
    // A failure after the write, as of the history read that follows it, is the page's alone: the
    // note is kept, and saving it again would write it twice.
    if (written || error_.isEmpty()) co_return std::nullopt;
    co_return error_.toStdString();
}

QCoro::Task<> MonitorViewModel::NewIncidentWorkAsync(ondrel::OndrelProject project, IncidentNote answer,
                                                     bool& written) {
    const std::shared_ptr<const ondrel::OndrelStore> store = co_await services_.StoreAsync(project, {});
    if (!store) co_return;
    const std::vector<std::string> monitors(1, monitor_.Name);
    const ondrel::OndrelIncident::Subject subject =
        ondrel::OndrelIncident::Checked(project, answer.Title, monitors, {});
    const std::string note = ondrel::OndrelIncident::CheckedNote(answer.Note);
    const Time now = Now();
    const auto write = [&store, &project, &subject, &answer, &note, now] {
        return store->OpenIncidentAsync(project.Name, subject.Title, answer.State, subject.Monitors, subject.Groups,
                                        note, UserAccountName(), now, {});
    };
    static_cast<void>(co_await ReadMakingAsync(*this, services_.Runtime(), *store, write));
    written = true;
    co_await ReadHistoryCoreAsync(project);
    SetMessage(QStringLiteral("Opened ") + Text(subject.Title) +
               QStringLiteral(". It is kept in the history store, for the status page."));
}

QCoro::Task<> MonitorViewModel::AddIncidentNoteAsync() {
    const std::optional<ondrel::OndrelIncident> incident = openIncident_;
    if (!incident || !project_.Store) co_return;
    const std::string detail = "Open since " + OndrelWords::Local(incident->StartedUtc) + ", about " +
                               incident->Covering() + ". It is " +
                               text::ToLower(ondrel::OndrelIncident::Words(incident->State)) + ".";
    // The password is asked before the window opens, as the window's Save writes to the store.
    const bool known = co_await EnsureStorePasswordAsync();
    if (!known) co_return;
    IOndrelWindows::IncidentSave save = [this, project = project_, old = *incident](IncidentNote note) {
        WindowWork work = [this, project, old, note = std::move(note)](bool& written) {
            return AddIncidentNoteWorkAsync(project, old, note, written);
        };
        return SaveFromWindowAsync(QStringLiteral("Adding the note"), std::move(work));
    };
    static_cast<void>(co_await services_.Windows().AskIncidentNoteAsync(incident->Title, detail, false,
                                                                        incident->State, true, std::move(save)));
}

QCoro::Task<> MonitorViewModel::AddIncidentNoteWorkAsync(ondrel::OndrelProject project, ondrel::OndrelIncident incident,
                                                         IncidentNote answer, bool& written) {
    const std::shared_ptr<const ondrel::OndrelStore> store = co_await services_.StoreAsync(project, {});
    if (!store) co_return;
    const std::optional<ondrel::OndrelIncident> updated = co_await RunOnRuntimeAsync(
        *this, services_.Runtime(),
        store->UpdateIncidentAsync(project.Name, incident.Id, answer.State,
                                   ondrel::OndrelIncident::CheckedNote(answer.Note), UserAccountName(), Now(), {}),
        {});
    written = true;
    co_await ReadHistoryCoreAsync(project);
    if (!updated) {
        SetMessage(Text(incident.Title) + QStringLiteral(" is no longer in the history store."));
    } else {
        SetMessage(Text(updated->Title) + QStringLiteral(" is ") +
                   Text(text::ToLower(ondrel::OndrelIncident::Words(updated->State))) +
                   QStringLiteral(", with the note added."));
    }
}

}  // namespace wrenhold::desktop
