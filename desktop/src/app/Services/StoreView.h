#pragma once

#include "app/ViewModels/StoredLines.h"
#include "core/runtime/CancelToken.h"
#include "monitor/alerts/AlertState.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
class OndrelStore;
}  // namespace wrenhold::ondrel

namespace wrenhold::desktop {

// What the main window shows of a project's history store besides its stored monitors: the
// project's alerts, and each monitor's last hour of response times and 30-day availability.
struct StoreView {
    // The most rows of each read.
    static constexpr std::int32_t MostChecks = 120;
    static constexpr std::int32_t MostAlertsRead = 120;
    static constexpr std::size_t MostRecentAlerts = 30;
    // The monitors read at once.
    static constexpr std::size_t MonitorsAtATime = 8;

    // The project's open alerts, oldest fired first.
    std::vector<monitor::alerts::AlertState> OpenAlerts;
    // The project's alerts of the last day and those still open, newest first.
    std::vector<monitor::alerts::AlertState> RecentAlerts;
    // By monitor key, for each key asked for.
    StoredLinesMap Lines;
};

// Reads the alerts of the project `project` and the lines of the monitors of `keys` (their store
// keys) as of `now`. The first failure ends the read, once the reads still running have stopped.
[[nodiscard]] boost::asio::awaitable<StoreView> ReadStoreViewAsync(const ondrel::OndrelStore& store,
                                                                   std::string project, std::vector<std::string> keys,
                                                                   std::chrono::system_clock::time_point now,
                                                                   core::CancelToken token);

}  // namespace wrenhold::desktop
