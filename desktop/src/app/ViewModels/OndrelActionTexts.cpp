// The plain-text renderings of the window for the assistant: the open project and its rows, the
// monitor page on show, its checks and host report, the open alerts, and the lines that call a
// heartbeat or install a host's agent.
#include "app/ViewModels/AlertRowViewModel.h"
#include "app/ViewModels/CheckRowViewModel.h"
#include "app/ViewModels/DetailRowViewModel.h"
#include "app/ViewModels/EventRowViewModel.h"
#include "app/ViewModels/HostInstall.h"
#include "app/ViewModels/HostRowViewModel.h"
#include "app/ViewModels/MonitorRowViewModel.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "common/ViewModels/ObjectListModel.h"
#include "app/ViewModels/OndrelActions.h"
#include "app/Views/OndrelWords.h"
#include "engine/project/OndrelMonitor.h"
#include "engine/project/OndrelProject.h"
#include "monitor/HealthRules.h"

#include <QStringList>

#include <algorithm>
#include <string>

namespace wrenhold::desktop {

namespace {

QString Plain(const std::string& text) { return QString::fromStdString(text); }

QString StateWord(std::optional<monitor::HealthState> state) { return Plain(OndrelWords::State(state)); }

// ", " and the text, or nothing for an empty one: no rendering shows an empty piece.
QString Part(const QString& text) { return text.isEmpty() ? QString() : QStringLiteral(", ") + text; }

// The rows of a list as the view model type they hold.
template <class Row>
QList<const Row*> RowsOf(const ObjectListModel& list) {
    QList<const Row*> rows;
    rows.reserve(list.count());
    for (int i = 0; i < list.count(); ++i) {
        if (const Row* row = qobject_cast<const Row*>(list.at(i))) rows.append(row);
    }
    return rows;
}

// A heartbeat's address as the assistant may see it: the listener's heartbeat path with "<token>" in
// place of the monitor's token, which lets anyone who holds it report the job as done. None for a
// monitor that has no address.
std::optional<QString> ShownHeartbeatAddress(const ondrel::OndrelProject& project,
                                             const ondrel::OndrelMonitor& monitor) {
    if (!ondrel::OndrelProject::HeartbeatAddress(project, monitor)) return std::nullopt;
    return Plain(project.ListenerAddress()) + QStringLiteral("/heartbeat/<token>");
}

QString Grace(const ondrel::OndrelMonitor& monitor) {
    return Plain(monitor::HealthRules::Plural(monitor.GraceMinutes, "minute"));
}

}  // namespace

QString OndrelActions::WithoutFullStops(QString line) {
    while (line.endsWith(QLatin1Char('.'))) line.chop(1);
    return line;
}

QString OndrelActions::DetailLine(const DetailRowViewModel& detail) {
    return QStringLiteral("  ") + detail.Name + QStringLiteral(": ") + detail.Value;
}

QString OndrelActions::ProjectText(const ondrel::OndrelProject& project, const ObjectListModel& rows) {
    const QString name = QStringLiteral("the project ") + Plain(project.Name);
    if (rows.empty()) return name + QStringLiteral(", with no monitors yet");
    const QString store = project.Store ? QStringLiteral(", with its history in ") +
                                              Plain(project.Store->Target.Database) + QStringLiteral(" on ") +
                                              Plain(project.Store->Target.Server)
                                        : QStringLiteral(", with no history store");
    QString text = name + store + QStringLiteral(": ");
    // The rows that fit, in the list's order; the rest are only counted, and no more of them is read.
    const qsizetype limit = static_cast<qsizetype>(MostTargetLength - MostTargetRestLength);
    int shown = 0;
    for (; shown < rows.count(); ++shown) {
        const QString line = (shown == 0 ? QString() : QStringLiteral("; ")) +
                             MonitorRowLine(*static_cast<const MonitorRowViewModel*>(rows.at(shown)));
        if (text.size() + line.size() > limit) break;
        text += line;
    }
    if (shown < rows.count()) {
        const int rest = rows.count() - shown;
        text += (shown == 0 ? QString() : QStringLiteral("; ")) + QStringLiteral("and ") + QString::number(rest) +
                (rest == 1 ? QStringLiteral(" more monitor, which list_monitors lists")
                           : QStringLiteral(" more monitors, which list_monitors lists"));
    }
    return text;
}

QString OndrelActions::MonitorRowLine(const MonitorRowViewModel& row) {
    const QString group = Plain(row.Monitor().Group.value_or(std::string()));
    return row.Name() + QStringLiteral(" (") + row.Kind() + QStringLiteral(" ") + row.Where() + Part(group) +
           QStringLiteral("): ") + StateWord(row.State()) + QStringLiteral(", ") + WithoutFullStops(row.Line()) +
           Part(row.When().toLower()) + Part(row.Ondrel().toLower());
}

QString OndrelActions::MonitorLine(MonitorViewModel& page) {
    const QString group = page.Group();
    return QStringLiteral("the monitor ") + page.Name() + QStringLiteral(": ") + page.Kind() + QStringLiteral(" ") +
           page.Where() + (group.isEmpty() ? QString() : QStringLiteral(", in ") + group) + QStringLiteral("; ") +
           page.Schedule().toLower() + QStringLiteral("; ") + StateWord(page.State());
}

QString OndrelActions::MonitorText(MonitorViewModel& page) {
    QStringList lines{QStringLiteral("Details of ") + page.Name() + QStringLiteral(":")};
    // Every detail row is a setting from the project file in words; none holds a password or key
    // (the monitor keeps only the user's name and the agent token's hash).
    for (const DetailRowViewModel& detail : page.Details()) lines.append(DetailLine(detail));
    if (const std::optional<QString> address = ShownHeartbeatAddress(page.Project(), page.Monitor())) {
        lines.append(QStringLiteral("  Called at: ") + *address);
    }
    if (page.HasUser()) {
        lines.append(QStringLiteral("  Password: ") +
                     (page.PasswordSaved() ? QStringLiteral("saved") : QStringLiteral("not saved")));
    }
    if (page.IsHost()) lines.append(HostText(page));
    if (const CheckRowViewModel* latest = page.Latest()) {
        lines.append(QStringLiteral("Latest check, ") + latest->When() + QStringLiteral(" from ") + latest->From() +
                     QStringLiteral(": ") + StateWord(latest->State()) + QStringLiteral(", ") + latest->Summary());
        for (const DetailRowViewModel& detail : latest->Details()) lines.append(DetailLine(detail));
    }
    lines.append(QStringLiteral("Ondrel: ") + page.OndrelDay() + QStringLiteral(" over the last day (") +
                 page.OndrelDayNote().toLower() + QStringLiteral("), ") + page.OndrelMonth() +
                 QStringLiteral(" over 30 days (") + page.OndrelMonthNote().toLower() + QStringLiteral(")"));
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> OndrelActions::ChecksText(MonitorViewModel& page) {
    const QList<const CheckRowViewModel*> checks = RowsOf<CheckRowViewModel>(*page.Checks());
    if (checks.isEmpty()) return std::nullopt;
    QStringList lines;
    for (const CheckRowViewModel* check : checks.first(std::min<qsizetype>(checks.size(), MostContextChecks))) {
        lines.append(CheckLine(*check));
    }
    return QStringLiteral("Checks of ") + page.Name() + QStringLiteral(", the newest first:\n") +
           lines.join(QLatin1Char('\n'));
}

QString OndrelActions::CheckLine(const CheckRowViewModel& row) {
    return row.When() + QStringLiteral(" from ") + row.From() + QStringLiteral(": ") + StateWord(row.State()) +
           Part(row.Response()) + Part(row.Expiry().toLower()) + QStringLiteral(", ") + row.Summary();
}

QString OndrelActions::HostText(MonitorViewModel& page) {
    if (!page.HasReport()) {
        const QString reason = page.HasReports() ? QStringLiteral("none over the hours chosen")
                               : page.HasStore()
                                   ? QStringLiteral("not read yet")
                                   : QStringLiteral("none, as the project has no history store to keep them");
        return QStringLiteral("Reports of ") + page.Name() + QStringLiteral(": ") + reason + QStringLiteral(".");
    }
    QStringList lines{QStringLiteral("Latest report of ") + page.Name() + QStringLiteral(", ") +
                      page.ReportWhen().toLower() + QStringLiteral(": ") + page.ReportHostLine()};
    for (const HostRowViewModel* figure : RowsOf<HostRowViewModel>(*page.Figures())) {
        lines.append(QStringLiteral("  ") + figure->Name() + QStringLiteral(": ") + figure->Value() +
                     QStringLiteral(" (") + StateWord(figure->State()) + QStringLiteral(", ") + figure->Note() +
                     QStringLiteral(")"));
    }
    for (const HostRowViewModel* drive : RowsOf<HostRowViewModel>(*page.Drives())) {
        lines.append(QStringLiteral("  Drive ") + drive->Name() + QStringLiteral(": ") + drive->Value() +
                     QStringLiteral(", ") + StateWord(drive->State()));
    }
    for (const HostRowViewModel* service : RowsOf<HostRowViewModel>(*page.HostServices())) {
        lines.append(QStringLiteral("  Service ") + service->Name() + QStringLiteral(": ") + service->Value());
    }
    for (const HostRowViewModel* process : RowsOf<HostRowViewModel>(*page.HostProcesses())) {
        lines.append(QStringLiteral("  Process ") + process->Name() + QStringLiteral(": ") + process->Value());
    }
    for (const EventRowViewModel& event : page.HostEvents()) {
        lines.append(QStringLiteral("  Event ") + event.Source() + QStringLiteral(" at ") + event.When() +
                     QStringLiteral(": ") + event.Message());
    }
    // The span's label, its index held to the choices as everywhere an index picks a span.
    const QStringList spans = MonitorViewModel::HourChoices();
    const QString span = spans.at(std::clamp<qsizetype>(page.HistoryHours(), 0, spans.size() - 1));
    const QString disk = page.DiskNote().isEmpty() ? QStringLiteral("not reported") : page.DiskNote();
    lines.append(QStringLiteral("Over ") + span.toLower() + QStringLiteral(", ") + page.ReportsNote().toLower() +
                 QStringLiteral(": CPU ") + page.CpuNote() + QStringLiteral("; memory ") + page.MemoryNote() +
                 QStringLiteral("; disk ") + disk);
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> OndrelActions::AlertLines(const ObjectListModel& alerts) {
    const QList<const AlertRowViewModel*> rows = RowsOf<AlertRowViewModel>(alerts);
    if (rows.isEmpty()) return std::nullopt;
    QStringList lines;
    for (const AlertRowViewModel* row : rows) {
        lines.append(row->Title() + QStringLiteral(": ") + StateWord(row->State()) + QStringLiteral(", ") +
                     row->Message() + QStringLiteral(" (") + row->When().toLower() + QStringLiteral(")"));
    }
    return QStringLiteral("Open alerts:\n") + lines.join(QLatin1Char('\n'));
}

QString OndrelActions::HeartbeatLines(const ondrel::OndrelProject& project, const ondrel::OndrelMonitor& monitor) {
    const QString address = ShownHeartbeatAddress(project, monitor).value_or(QString());
    const QString due = monitor.Schedule ? Plain(monitor.Schedule->Words) : QString();
    const QStringList lines{
        Plain(monitor.Name) + QStringLiteral(" is due ") + due + QStringLiteral(", with ") + Grace(monitor) +
            QStringLiteral(" grace."),
        QStringLiteral("Call it at: ") + address,
        QStringLiteral("From a shell: curl -fsS ") + address,
        QStringLiteral("From PowerShell: Invoke-RestMethod ") + address,
        QStringLiteral("On a failure: ") + address +
            QStringLiteral("/fail, with what went wrong as the body or ?message="),
        QStringLiteral("The collector listens on port ") + QString::number(project.Settings.ListenerPort) +
            QStringLiteral("."),
    };
    return lines.join(QLatin1Char('\n'));
}

QString OndrelActions::InstallLines(const ondrel::OndrelProject& project, const ondrel::OndrelMonitor& monitor,
                                   const HostInstall& install) {
    QString fingerprint;
    if (install.FingerprintProblem) {
        fingerprint = Plain(*install.FingerprintProblem);
    } else if (install.Fingerprint) {
        fingerprint = QStringLiteral("Fingerprint, for the agent to trust: ") + Plain(*install.Fingerprint);
    } else {
        fingerprint = QStringLiteral("Fingerprint: none, as the listener serves plain http.");
    }
    const QString tokenHash =
        monitor.TokenHash ? Plain(*monitor.TokenHash)
                          : QStringLiteral(
                                "none yet; Make token on the host's page makes one, copies the token for the agent "
                                "and shows the hash for the project file");
    // The agent's address names the token's place as "<token>", and no install line holds the token.
    QStringList lines{
        Plain(monitor.Name) + QStringLiteral(" is the host ") + Plain(monitor.Address) +
            QStringLiteral(", which reports every minute through the Wrenhold Ondrel agent, with ") + Grace(monitor) +
            QStringLiteral(" grace."),
        QStringLiteral("The agent reports to: ") +
            Plain(ondrel::OndrelProject::AgentAddress(project, monitor).value_or(std::string())),
        QStringLiteral("Listener: ") + Plain(install.ListenerAddress),
        fingerprint,
        QStringLiteral("Token hash in the project file: ") + tokenHash,
    };
    // An address that cannot go on a command line gives no install lines; the model is told why, as
    // the page tells the user.
    if (install.AddressProblem) {
        lines.append(Plain(*install.AddressProblem));
        return lines.join(QLatin1Char('\n'));
    }
    lines << QStringLiteral("Windows, PowerShell as administrator beside install-agent.ps1: ") +
                 Plain(install.WindowsLine)
          << QStringLiteral("Linux, beside install-agent.sh: ") + Plain(install.LinuxLine)
          << QStringLiteral("Without the scripts: ") + Plain(install.CommandLine)
          << QStringLiteral("Each asks for the token, or takes it piped in; it never goes on a command line, and the "
                            "project file keeps only its hash.");
    return lines.join(QLatin1Char('\n'));
}

}  // namespace wrenhold::desktop
