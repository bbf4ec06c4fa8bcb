#include "engine/status/MaintenanceWindow.h"

#include "engine/project/OndrelMonitor.h"
#include "engine/status/MonitorSelection.h"
#include "core/time/TimeZones.h"

#include <date/tz.h>

#include <algorithm>

namespace wrenhold::ondrel {

bool MaintenanceWindow::Covers(const OndrelMonitor& monitor) const {
    return Selects(Monitors, Groups, monitor);
}

const date::time_zone& MaintenanceWindow::Zone() const {
    // Readers accept only ids the database knows, so the fallback serves only a database that
    // changed under a running program.
    if (TimeZone) {
        if (const date::time_zone* zone = core::FindZone(*TimeZone)) return *zone;
    }
    return *core::LocalZone();
}

std::optional<MaintenanceOccurrence> MaintenanceWindow::ActiveAt(UtcTime at) const {
    if (!Schedule) {
        if (FromUtc && ToUtc && at >= *FromUtc && at < *ToUtc) return MaintenanceOccurrence{*FromUtc, *ToUtc};
        return std::nullopt;
    }
    const std::chrono::minutes length{Minutes};
    const auto start = Schedule->NextUtc(at - length, Zone());
    if (!start || *start > at) return std::nullopt;
    return MaintenanceOccurrence{*start, *start + length};
}

std::optional<MaintenanceOccurrence> MaintenanceWindow::NextAt(UtcTime at) const {
    if (auto active = ActiveAt(at)) return active;
    if (!Schedule) {
        if (FromUtc && ToUtc && at < *FromUtc) return MaintenanceOccurrence{*FromUtc, *ToUtc};
        return std::nullopt;
    }
    const auto start = Schedule->NextUtc(at, Zone());
    if (!start) return std::nullopt;
    return MaintenanceOccurrence{*start, *start + std::chrono::minutes{Minutes}};
}

const MaintenanceWindow* MaintenanceWindow::Find(const std::vector<MaintenanceWindow>& windows,
                                                 const OndrelMonitor& monitor, UtcTime at) {
    const auto found = std::find_if(windows.begin(), windows.end(), [&](const MaintenanceWindow& window) {
        return window.Covers(monitor) && window.ActiveAt(at).has_value();
    });
    return found == windows.end() ? nullptr : &*found;
}

}  // namespace wrenhold::ondrel
