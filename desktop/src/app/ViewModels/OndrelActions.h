#pragma once

#include "app/ViewModels/HostInstall.h"
#include "assistant/AssistantRecords.h"
#include "common/ViewModels/AssistantActions.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <boost/json/fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::ondrel {
struct OndrelMonitor;
struct OndrelProject;
}  // namespace wrenhold::ondrel

namespace wrenhold::desktop {

class CheckRowViewModel;
class MainViewModel;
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
    // with no monitors yet" when `rows` (MonitorRowViewModel) is empty. At most MostTargetLength
    // UTF-16 units: the rows that fit, then "and 312 more monitors, which list_monitors lists". The
    // context's header is never cut, so a project of thousands of monitors would otherwise crowd the
    // page on show, its checks and the alerts out of every question.
    [[nodiscard]] static QString ProjectText(const ondrel::OndrelProject& project, const ObjectListModel& rows);
    static constexpr std::size_t MostTargetLength = 4096;
    // The room kept for the count of the rows left out.
    static constexpr std::size_t MostTargetRestLength = 64;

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
    // agent reports to, the listener and its fingerprint, the token hash and the three install lines,
    // from the install record already read. A listener address that cannot go on a command line gives
    // the sentence that says why in place of the install lines. The caller has made sure the monitor
    // is a host.
    [[nodiscard]] static QString InstallLines(const ondrel::OndrelProject& project,
                                              const ondrel::OndrelMonitor& monitor, const HostInstall& install);

    // "  Name: value", the form of every detail line.
    [[nodiscard]] static QString DetailLine(const DetailRowViewModel& detail);

    // The line without the full stops it ends in ("Timed out..." becomes "Timed out").
    [[nodiscard]] static QString WithoutFullStops(QString line);

    // The most checks ChecksText gives.
    static constexpr int MostContextChecks = 30;

    // The actions. Each answers in plain text for the model, never with an error: what the model can
    // cause or meet (no project, no page on show, a name that matches nothing, a busy page, a failed
    // read) is a sentence that tells it what to do next. None changes anything that is stored, and
    // none ever asks the user anything: a read that would need a SQL login's password answers that
    // the user must give it.

    // The longest answer, in UTF-16 units, before it is cut and ends with CutNote.
    static constexpr std::size_t MostAnswerLength = 16384;
    static constexpr std::string_view CutNote = "\n(cut here, as it was too long)";
    // The most checks read_history gives.
    static constexpr std::int32_t MostHistoryChecks = 30;

    // The nine actions in the order they are offered; made once and shared.
    [[nodiscard]] static const std::vector<assistant::AssistantAction>& Actions();

    // The actions bound to the main window's model, which outlives what it is handed to. The runner
    // does not use its cancellation token: an action and the page command it starts run to their end.
    [[nodiscard]] static AssistantActions Create(MainViewModel& main);

    // Runs one call against the main window's model as it is when the call starts, on the Qt thread.
    // Fails only when the arguments are not valid JSON (a JsonReadError naming the place).
    [[nodiscard]] static QCoro::Task<QString> RunAsync(MainViewModel& main, assistant::AssistantCall call);

    // select_monitor: selects the first monitor row whose name is the trimmed name, ignoring case, so
    // that its page is on show, and says what was picked.
    [[nodiscard]] static QString Select(MainViewModel& main, const std::string& name);

    // heartbeat_address: the heartbeat lines of the named monitor, or of the page on show without a
    // name.
    [[nodiscard]] static QString HeartbeatAddress(MainViewModel& main, const ondrel::OndrelProject& project,
                                                  const std::optional<std::string>& name);

    // host_install: the install lines of the named host, or of the page on show without a name, with
    // the listener certificate as the host page on show last read it (else read now, off the Qt
    // thread). `project` holds what the actions read of the open project: its name, store and settings.
    [[nodiscard]] static QCoro::Task<QString> HostInstallAsync(MainViewModel& main, ondrel::OndrelProject project,
                                                               std::optional<std::string> name);

    // check_monitor: runs the page's "Check now" and answers with the check it made. The page is
    // guarded: one that goes while the check runs is answered for with a sentence.
    [[nodiscard]] static QCoro::Task<QString> CheckAsync(QPointer<MonitorViewModel> page);

    // read_history: reads the page's chosen span again (when it can without asking for a password)
    // and answers with its newest `count` checks.
    [[nodiscard]] static QCoro::Task<QString> HistoryAsync(QPointer<MonitorViewModel> page, std::int32_t count);

    // read_host: reads the host's reports unless the page holds them already, and answers with them.
    [[nodiscard]] static QCoro::Task<QString> HostAsync(QPointer<MonitorViewModel> page);

    // The text of the argument of that exact name, trimmed; none when it is missing, not a JSON string
    // or blank.
    [[nodiscard]] static std::optional<std::string> Text(const boost::json::value& arguments, std::string_view name);

    // The argument of that exact name as a 32-bit integer: a JSON number written as a whole number in
    // range, or a JSON string holding one (white space around it and a leading sign allowed); none
    // in every other case.
    [[nodiscard]] static std::optional<std::int32_t> Number(const boost::json::value& arguments,
                                                            std::string_view name);

    // The text as it is when it holds at most MostAnswerLength UTF-16 units; else its start of that
    // length (no character split) followed by CutNote.
    [[nodiscard]] static QString Cut(const QString& text);
};

}  // namespace wrenhold::desktop
