#include "engine/status/StatusPage.h"

#include "engine/project/OndrelProject.h"
#include "engine/status/StatusPageSettings.h"
#include "engine/store/OndrelStore.h"

#include <chrono>
#include <utility>

// Gathering the page's data from the history store. The reads run one after another on the caller's
// token, each on its own connection; any failure ends the build as the store words it.
namespace wrenhold::ondrel {

namespace {

// How far back a resolved incident stays on the page.
constexpr std::chrono::days IncidentWeek{7};

// The daily read's end lies just past now, so that a check made this very second counts.
constexpr std::chrono::minutes DailyMargin{1};

}  // namespace

boost::asio::awaitable<StatusPageData> StatusPage::BuildAsync(const OndrelProject& project,
                                                              const StatusPageSettings& settings,
                                                              const OndrelStore& store,
                                                              std::chrono::system_clock::time_point nowUtc,
                                                              core::CancelToken token) {
    const std::chrono::system_clock::time_point firstDay =
        std::chrono::floor<std::chrono::days>(nowUtc) - std::chrono::days{static_cast<int>(StatusMonitor::DayCount) - 1};

    const std::vector<StoredMonitor> monitors = co_await store.MonitorsAsync(project.Name, token);
    const DailyFigures daily = co_await store.DailyAsync(project.Name, firstDay, nowUtc + DailyMargin, token);
    const std::vector<MaintenanceWindow> byHand = co_await store.MaintenanceAsync(project.Name, nowUtc, token);
    const std::vector<OndrelIncident> incidents =
        co_await store.IncidentsAsync(project.Name, nowUtc - IncidentWeek, token);

    // The project file's windows come before those started by hand, so a planned one names the
    // maintenance that holds a monitor when both do.
    std::vector<MaintenanceWindow> windows(project.Maintenance.begin(), project.Maintenance.end());
    windows.insert(windows.end(), byHand.begin(), byHand.end());

    LastStates lastStates;
    for (const StoredMonitor& monitor : monitors) lastStates.insert_or_assign(monitor.MonitorKey, monitor.LastState);

    co_return Compose(project, settings, lastStates, daily, windows, incidents, nowUtc);
}

}  // namespace wrenhold::ondrel
