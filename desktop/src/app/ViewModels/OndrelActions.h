#pragma once

#include <QString>

#include <optional>

namespace wrenhold::ondrel {
struct OndrelMonitor;
struct OndrelProject;
}  // namespace wrenhold::ondrel

namespace wrenhold::desktop {

class CheckRowViewModel;
class MonitorRowViewModel;
class MonitorViewModel;
class ObjectListModel;
struct DetailRowViewModel;

// What the assistant is told about the window, and the actions it may run there. The renderings turn
// the current values of the main window's rows and of the monitor page on show into plain text for
// the model: lines joined by one line feed, no final line break, with the words for states, kinds,
// targets and times taken from the view models and OndrelWords. They change nothing and read no
// store or network.
//
// No rendering carries a secret: a heartbeat's token shows as "<token>", the install lines never hold
// the agent's token, and a monitor's password or key is only said to be saved or not. UI thread only,
// as the view models they read.
class OndrelActions {
public:
    // "the project Shop, with its history in Ondrel on sql01: <row>; <row>", or "the project Shop,
    // with no monitors yet" when `rows` (MonitorRowViewModel) is empty.
    [[nodiscard]] static QString ProjectText(const ondrel::OndrelProject& project, const ObjectListModel& rows);

    // One monitor of the list: its name, kind, target and group, its state, its latest line and, when
    // set, when that was and its availability.
    [[nodiscard]] static QString MonitorRowLine(const MonitorRowViewModel& row);

    // The page on show in one line: name, kind, target, group, schedule and state. The page's lists are
    // reached through its non-const accessors; the page renderings only read them.
    [[nodiscard]] static QString MonitorLine(MonitorViewModel& page);

    // The page on show in detail: its settings, where a heartbeat is called, whether the password is
    // saved, a host's latest report, the latest check and the availability.
    [[nodiscard]] static QString MonitorText(MonitorViewModel& page);

    // The page's newest checks, at most MostContextChecks; none when it holds no check.
    [[nodiscard]] static std::optional<QString> ChecksText(MonitorViewModel& page);

    // One check: when, from where, its state, response time and expiry when known, and its summary.
    [[nodiscard]] static QString CheckLine(const CheckRowViewModel& row);

    // The host's latest report with its figures, drives, services, processes and events, and the
    // ranges over the chosen span; or why there is no report.
    [[nodiscard]] static QString HostText(MonitorViewModel& page);

    // "Open alerts:" and one line per row (AlertRowViewModel); none when `alerts` is empty.
    [[nodiscard]] static std::optional<QString> AlertLines(const ObjectListModel& alerts);

    // The six lines on calling a heartbeat monitor: when it is due, its address with "<token>" in place
    // of its token, how to call it from a shell and from PowerShell, how to report a failure, and the
    // listener's port. The caller has made sure the monitor is a heartbeat with an address.
    [[nodiscard]] static QString HeartbeatLines(const ondrel::OndrelProject& project,
                                                const ondrel::OndrelMonitor& monitor);

    // The nine lines on installing a host monitor's agent for the project's listener: the address the
    // agent reports to, the listener and its fingerprint, the token hash and the three install lines.
    // Reads the listener's certificate file, if any. The caller has made sure the monitor is a host.
    [[nodiscard]] static QString InstallLines(const ondrel::OndrelProject& project,
                                              const ondrel::OndrelMonitor& monitor);

    // "  Name: value", the form of every detail line.
    [[nodiscard]] static QString DetailLine(const DetailRowViewModel& detail);

    // The line without the full stops it ends in ("Timed out..." becomes "Timed out").
    [[nodiscard]] static QString WithoutFullStops(QString line);

    // The most checks ChecksText gives.
    static constexpr int MostContextChecks = 30;
};

}  // namespace wrenhold::desktop
