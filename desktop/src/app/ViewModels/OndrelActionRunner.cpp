// Running an assistant action: the open project, the arguments, the choice of action, and the
// answers of the actions that only read what the main window's model holds.
#include "app/ViewModels/MainViewModel.h"
#include "app/ViewModels/MonitorRowViewModel.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "app/ViewModels/OndrelActions.h"
#include "app/ViewModels/ProjectItemViewModel.h"
#include "core/json/JsonText.h"
#include "core/text/Text.h"

#include <boost/json/value.hpp>

#include <algorithm>
#include <utility>

namespace wrenhold::desktop {

namespace {

QString Words(const std::string& text) { return QString::fromStdString(text); }

// The call's arguments object. Blank arguments read as "{}"; arguments that are valid JSON but no
// object (an array, a text, a number, null) count as an empty object. Malformed JSON fails with the
// reader's JsonReadError, which names the place.
boost::json::value ArgumentsOf(const std::string& arguments) {
    const std::string_view text = text::IsBlank(arguments) ? std::string_view("{}") : std::string_view(arguments);
    boost::json::value parsed = core::ParseJson(text, core::JsonReadOptions{});
    if (!parsed.is_object()) return boost::json::object();
    return parsed;
}

// The project's name, store and settings, the parts of it the actions read.
ondrel::OndrelProject ActionProject(const ondrel::OndrelProject& open) {
    ondrel::OndrelProject project;
    project.Name = open.Name;
    project.Store = open.Store;
    project.Settings = open.Settings;
    return project;
}

QString ListMonitors(MainViewModel& main, const ondrel::OndrelProject& project) {
    const ObjectListModel& rows = *main.Monitors();
    if (rows.empty()) {
        return Words("The project " + project.Name +
                     " has no monitors yet. Ask the user to add one to the project file.");
    }
    QStringList lines;
    lines.reserve(rows.count());
    for (int i = 0; i < rows.count(); ++i) {
        lines.append(OndrelActions::MonitorRowLine(*static_cast<const MonitorRowViewModel*>(rows.at(i))));
    }
    return OndrelActions::Cut(lines.join(u'\n'));
}

QString ReadAlerts(MainViewModel& main) {
    const std::optional<QString> lines = OndrelActions::AlertLines(*main.Alerts());
    return lines ? *lines : QStringLiteral("No alert is open.");
}

// read_history's count: 30 when not given, else held between 1 and 30.
std::int32_t HistoryCount(const boost::json::value& arguments) {
    const std::optional<std::int32_t> count = OndrelActions::Number(arguments, "count");
    if (!count) return OndrelActions::MostHistoryChecks;
    return std::clamp(*count, 1, OndrelActions::MostHistoryChecks);
}

}  // namespace

QString OndrelActions::Cut(const QString& text) {
    const std::string whole = text.toStdString();
    if (text::Utf16Length(whole) <= MostAnswerLength) return text;
    std::string cut(text::CutUtf16(whole, MostAnswerLength));
    cut += CutNote;
    return Words(cut);
}

QCoro::Task<QString> OndrelActions::RunAsync(MainViewModel& main, assistant::AssistantCall call) {
    const ProjectItemViewModel* entry = main.SelectedProject();
    if (entry == nullptr || !entry->Project()) {
        co_return QStringLiteral("No project is open. Ask the user to open or make one first.");
    }
    // A copy of only what the actions read of the project (the monitors are the window's rows), as the
    // user may open another project while an action waits.
    const ondrel::OndrelProject project = ActionProject(*entry->Project());
    const boost::json::value arguments = ArgumentsOf(call.Arguments);
    const std::string& name = call.Name;

    if (name == "list_monitors") co_return ListMonitors(main, project);
    if (name == "select_monitor") co_return Select(main, Text(arguments, "name").value_or(std::string()));
    if (name == "heartbeat_address") co_return HeartbeatAddress(main, project, Text(arguments, "name"));
    if (name == "host_install") co_return co_await HostInstallAsync(main, project, Text(arguments, "name"));
    if (name == "read_alerts") co_return ReadAlerts(main);

    const QPointer<MonitorViewModel> page = main.Current();
    if (page.isNull()) co_return QStringLiteral("No monitor is on show. Use select_monitor to pick one first.");
    if (name == "read_monitor") co_return Cut(MonitorLine(*page) + u'\n' + MonitorText(*page));
    if (name == "check_monitor") co_return co_await CheckAsync(page);
    if (name == "read_history") co_return co_await HistoryAsync(page, HistoryCount(arguments));
    if (name == "read_host") co_return co_await HostAsync(page);
    co_return Words("There is no action called " + name + ".");
}

}  // namespace wrenhold::desktop
