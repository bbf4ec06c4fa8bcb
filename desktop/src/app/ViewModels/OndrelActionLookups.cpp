// The assistant actions that find a monitor by its name: select_monitor, heartbeat_address and
// host_install.
#include "app/ViewModels/MainViewModel.h"
#include "app/ViewModels/MonitorRowViewModel.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "app/ViewModels/OndrelActions.h"
#include "app/Views/OndrelWords.h"
#include "core/text/Text.h"

namespace wrenhold::desktop {

namespace {

QString Words(const std::string& text) { return QString::fromStdString(text); }

// The first row, in the list's order, whose monitor is called `name` (ignoring case); null for none.
MonitorRowViewModel* RowCalled(MainViewModel& main, std::string_view name) {
    const ObjectListModel& rows = *main.Monitors();
    for (int i = 0; i < rows.count(); ++i) {
        auto* row = static_cast<MonitorRowViewModel*>(rows.at(i));
        if (text::EqualsIgnoreCase(row->Monitor().Name, name)) return row;
    }
    return nullptr;
}

QString NoneCalled(std::string_view name) {
    return Words("No monitor called " + std::string(name) + " is in the project. Use list_monitors to see them.");
}

// What a lookup found: the monitor, or the sentence that says why there is none.
struct Found {
    std::optional<ondrel::OndrelMonitor> Monitor;
    QString Answer;
};

// The named monitor, or the monitor of the page on show when no name is given; `what` names what the
// action wants ("heartbeat", "host") in the sentence for neither.
Found Lookup(MainViewModel& main, const std::optional<std::string>& name, const char* what) {
    if (name) {
        const std::string_view trimmed = text::Trim(*name);
        if (const MonitorRowViewModel* row = RowCalled(main, trimmed)) return {row->Monitor(), {}};
        return {std::nullopt, NoneCalled(trimmed)};
    }
    if (const MonitorViewModel* page = main.Current()) return {page->Monitor(), {}};
    return {std::nullopt, Words(std::string("No monitor is on show. Name the ") + what +
                                ", or use select_monitor first.")};
}

}  // namespace

QString OndrelActions::Select(MainViewModel& main, const std::string& name) {
    const std::string_view trimmed = text::Trim(name);
    MonitorRowViewModel* row = RowCalled(main, trimmed);
    if (row == nullptr) return NoneCalled(trimmed);
    main.SetSelectedMonitor(row);
    return QStringLiteral("Picked ") + Words(row->Monitor().Name) + QStringLiteral(": ") + row->Kind() + u' ' +
           row->Where() + QStringLiteral(", ") + Words(OndrelWords::State(row->State())) + QStringLiteral(", ") +
           WithoutFullStops(row->Line()) + u'.';
}

QString OndrelActions::HeartbeatAddress(MainViewModel& main, const ondrel::OndrelProject& project,
                                        const std::optional<std::string>& name) {
    const Found found = Lookup(main, name, "heartbeat");
    if (!found.Monitor) return found.Answer;
    const ondrel::OndrelMonitor& monitor = *found.Monitor;
    if (!ondrel::OndrelProject::HeartbeatAddress(project, monitor)) {
        return Words(monitor.Name + " is a " + OndrelWords::Kind(monitor.Kind) +
                     " monitor, not a heartbeat, so it is not called at an address.");
    }
    return HeartbeatLines(project, monitor);
}

QCoro::Task<QString> OndrelActions::HostInstallAsync(MainViewModel& main, ondrel::OndrelProject project,
                                                     std::optional<std::string> name) {
    const Found found = Lookup(main, name, "host");
    if (!found.Monitor) co_return found.Answer;
    const ondrel::OndrelMonitor& monitor = *found.Monitor;
    if (monitor.Kind != ondrel::OndrelKind::Host) {
        co_return Words(monitor.Name + " is a " + OndrelWords::Kind(monitor.Kind) +
                        " monitor, not a host, so it has no agent to install.");
    }
    const HostInstall install =
        co_await main.ListenerInstallAsync(project.ListenerAddress(), project.Settings.CertificatePath);
    co_return InstallLines(project, monitor, install);
}

}  // namespace wrenhold::desktop
