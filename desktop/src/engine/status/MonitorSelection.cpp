#include "engine/status/MonitorSelection.h"

#include "core/text/Text.h"
#include "engine/project/OndrelException.h"
#include "engine/project/OndrelProject.h"

#include <algorithm>
#include <filesystem>

namespace wrenhold::ondrel {
namespace {

bool Holds(const SharedList<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& item) { return text::EqualsIgnoreCase(item, name); });
}

// Each name that is not blank, trimmed and spelled by `spell`; of names equal but for case only the
// first stays.
std::vector<std::string> DistinctNames(std::span<const std::string> names, auto spell) {
    std::vector<std::string> result;
    for (const std::string& given : names) {
        if (text::IsBlank(given)) continue;
        std::string name = spell(std::string(text::Trim(given)));
        const bool seen = std::any_of(result.begin(), result.end(),
                                      [&](const std::string& other) { return text::EqualsIgnoreCase(other, name); });
        if (!seen) result.push_back(std::move(name));
    }
    return result;
}

}  // namespace

bool Selects(const SharedList<std::string>& monitors, const SharedList<std::string>& groups,
             const OndrelMonitor& monitor) {
    if (monitors.empty() && groups.empty()) return true;
    if (Holds(monitors, monitor.Name)) return true;
    return monitor.Group && Holds(groups, *monitor.Group);
}

CheckedNames CheckNames(const OndrelProject& project, std::span<const std::string> monitors,
                        std::span<const std::string> groups) {
    CheckedNames names{
        .Monitors = DistinctNames(monitors, [&](const std::string& wanted) { return project.Find(wanted).Name; }),
        .Groups = DistinctNames(groups, [](std::string group) { return group; }),
    };
    const auto& all = project.Monitors.Items();
    for (const std::string& group : names.Groups) {
        const bool used = std::any_of(all.begin(), all.end(), [&](const OndrelMonitor& monitor) {
            return monitor.Group && text::EqualsIgnoreCase(*monitor.Group, group);
        });
        if (!used) {
            throw OndrelException("No monitor in " + std::filesystem::path(project.Path).filename().string() +
                                  " is in the group " + group + ".");
        }
    }
    return names;
}

}  // namespace wrenhold::ondrel
