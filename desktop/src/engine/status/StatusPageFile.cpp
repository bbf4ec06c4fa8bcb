#include "engine/status/StatusPageFile.h"

#include "core/text/Text.h"
#include "engine/project/MonitorNames.h"
#include "engine/project/OndrelMonitor.h"
#include "engine/status/MonitorSelection.h"
#include "monitor/MonitorProjectException.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

namespace wrenhold::ondrel {

bool StatusPageSettings::Shows(const OndrelMonitor& monitor) const {
    return Selects(Monitors, Groups, monitor);
}

std::optional<StatusPageSettings> StatusPageFile::Read(const std::optional<OndrelProjectStatusPage>& section,
                                                       const std::string& projectName,
                                                       std::span<const OndrelMonitor> monitors, bool hasStore,
                                                       const std::string& path) {
    if (!section) return std::nullopt;
    const auto fail = [&](const std::string& problem) -> void {
        throw monitor::MonitorProjectException(path, problem, 0, 0);
    };
    if (!hasStore)
        fail("statusPage shows each monitor's ondrel from the history store, so the project needs a \"store\".");

    const auto pathText = text::TrimmedOrNone(section->Path);
    if (pathText && !text::EndsWithIgnoreCase(*pathText, ".html") && !text::EndsWithIgnoreCase(*pathText, ".htm"))
        fail("statusPage path is the HTML file the collector writes, ending .html, such as status.html beside the "
             "project or a full path such as C:\\inetpub\\status\\index.html.");
    const bool serve = section->Serve.value_or(false);
    if (!pathText && !serve)
        fail("statusPage needs a \"path\", the HTML file the collector writes, such as status.html, or \"serve\": true "
             "for the listener to serve it at /status, or both.");

    const std::vector<std::string> names = core::NonBlankTrimmed(section->Monitors);
    const std::vector<std::string> groups = core::NonBlankTrimmed(section->Groups);
    const MonitorNames known(monitors);
    for (const std::string& name : names)
        if (!known.HasMonitor(name)) fail("statusPage names " + name + ", which is not a monitor in the project.");
    for (const std::string& group : groups)
        if (!known.HasGroup(group))
            fail("statusPage names the group " + group + ", which no monitor in the project is in.");

    const int every = section->EveryMinutes.value_or(StatusPageSettings::DefaultEveryMinutes);
    if (every < 1 || every > StatusPageSettings::MaxEveryMinutes)
        fail(fmt::format("statusPage everyMinutes must be from 1 to {}, a day.", StatusPageSettings::MaxEveryMinutes));

    StatusPageSettings settings;
    settings.TitleText = text::TrimmedOrNone(section->Title);
    settings.Title = settings.TitleText.value_or(projectName + " status");
    settings.PathText = pathText;
    if (pathText) {
        const auto folder = std::filesystem::absolute(std::filesystem::path(path)).parent_path();
        settings.Path = (folder / std::filesystem::path(*pathText)).lexically_normal().string();
    }
    settings.Serve = serve;
    settings.Monitors = names;
    settings.Groups = groups;
    settings.EveryMinutes = every;
    return settings;
}

std::optional<OndrelProjectStatusPage> StatusPageFile::ToFile(const std::optional<StatusPageSettings>& settings) {
    if (!settings) return std::nullopt;
    OndrelProjectStatusPage section;
    section.Title = settings->TitleText;
    section.Path = settings->PathText;
    if (settings->Serve) section.Serve = true;
    if (!settings->Monitors.empty()) section.Monitors = core::TextList(settings->Monitors.begin(), settings->Monitors.end());
    if (!settings->Groups.empty()) section.Groups = core::TextList(settings->Groups.begin(), settings->Groups.end());
    if (settings->EveryMinutes != StatusPageSettings::DefaultEveryMinutes) section.EveryMinutes = settings->EveryMinutes;
    return section;
}

}  // namespace wrenhold::ondrel
