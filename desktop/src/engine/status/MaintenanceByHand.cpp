#include "engine/status/MaintenanceWindow.h"

#include "core/text/Text.h"
#include "engine/project/OndrelException.h"
#include "engine/status/MonitorSelection.h"

namespace wrenhold::ondrel {

using namespace std::chrono_literals;

MaintenanceWindow MaintenanceWindow::ByHand(const OndrelProject& project, std::string_view name,
                                            std::span<const std::string> monitors, std::span<const std::string> groups,
                                            int minutes, std::optional<UtcTime> start, std::string_view by,
                                            UtcTime now) {
    CheckedNames names = CheckNames(project, monitors, groups);
    if (minutes < 1 || minutes > MaxMinutes) {
        throw OndrelException("A maintenance window lasts from 1 to " + std::to_string(MaxMinutes) +
                              " minutes, a week.");
    }
    const UtcTime from = std::chrono::floor<std::chrono::seconds>(start && *start >= now ? *start : now);
    if (start && *start < now - 1min) {
        throw OndrelException("A maintenance window started by hand starts now or later, not in the past.");
    }

    MaintenanceWindow window;
    window.Name = text::IsBlank(name) ? "Maintenance" : std::string(text::Trim(name));
    window.Monitors = std::move(names.Monitors);
    window.Groups = std::move(names.Groups);
    window.FromUtc = from;
    window.ToUtc = from + std::chrono::minutes(minutes);
    window.By = text::TrimmedOrNone(std::optional<std::string>(by));
    return window;
}

}  // namespace wrenhold::ondrel
