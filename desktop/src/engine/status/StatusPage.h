#pragma once

#include "core/runtime/CancelToken.h"
#include "engine/status/StatusPageData.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wrenhold::core {
class Runtime;
}  // namespace wrenhold::core

namespace wrenhold::ondrel {

class OndrelStore;
struct MaintenanceWindow;
struct OndrelMonitor;
struct OndrelProject;
struct StatusPageSettings;

// A project's public status page: composed from what the history store holds, rendered as one
// self-contained HTML file and written over its target in one step.
struct StatusPage {
    // Gathering. The page's data at `nowUtc` from the history store: the project's stored monitors
    // and their daily figures since the first of the 90 days, the windows started by hand that end
    // after now (after the project's planned ones), and the incidents open or resolved within the
    // week; then Compose. The store's reads run one at a time; a failure of any ends the build as
    // the store words it. The project, settings and store must outlive the call.
    [[nodiscard]] static boost::asio::awaitable<StatusPageData> BuildAsync(const OndrelProject& project,
                                                                           const StatusPageSettings& settings,
                                                                           const OndrelStore& store,
                                                                           std::chrono::system_clock::time_point nowUtc,
                                                                           core::CancelToken token);

    // Composition. Free of side effects.

    // The page's data at `nowUtc`: the shown monitors grouped (ungrouped ones last, under
    // "Services") with their level and 90 days of figures, the incidents open or resolved within
    // the week that touch a shown monitor, and the maintenance of the coming week by start.
    [[nodiscard]] static StatusPageData Compose(const OndrelProject& project, const StatusPageSettings& settings,
                                                const LastStates& lastStates, const DailyFigures& daily,
                                                const std::vector<MaintenanceWindow>& windows,
                                                std::span<const OndrelIncident> incidents,
                                                std::chrono::system_clock::time_point nowUtc);

    // "everything" when the test holds for every shown monitor, else the names it holds for as
    // words ("A, B and C").
    [[nodiscard]] static std::string Covering(std::span<const OndrelMonitor> shown,
                                              const std::function<bool(const OndrelMonitor&)>& covers);

    // The page's overall words and class word: down before degraded before maintenance before
    // working; "Not checked yet" and "unknown" when no monitor was checked.
    [[nodiscard]] static std::pair<std::string_view, std::string_view> Overall(
        std::span<const StatusMonitor> monitors) noexcept;

    // "Working", "Degraded", "Down", "Maintenance: " and the window's name, or "Not checked".
    [[nodiscard]] static std::string LevelWords(const StatusMonitor& monitor);

    // Rendering and writing.

    // The whole HTML document. Every text from data is HTML-encoded; nothing outside the document
    // is loaded, as its content security policy says.
    [[nodiscard]] static std::string Render(const StatusPageData& data);

    // Writes the document as UTF-8 over the file at `path`, making missing folders, through a
    // temporary file beside it that is moved onto the target in one step; a new file is readable
    // by everyone. On failure or cancellation the target keeps its old content.
    [[nodiscard]] static boost::asio::awaitable<void> WriteAsync(core::Runtime& runtime, std::string path,
                                                                 std::string document, core::CancelToken token);

    // A share in percent rounded to two places, ties to even, as "99.5%"; "99.99%" for anything
    // that would round up to 100 without being 100; "-" for none.
    [[nodiscard]] static std::string Percent(std::optional<double> share);

    // "none" without checks, else "working" from 99.9%, "degraded" from 95%, "down" below.
    [[nodiscard]] static std::string_view DayClass(const StatusDay& day) noexcept;

    // "down" while investigating, "degraded" when identified or monitoring, "working" when resolved.
    [[nodiscard]] static std::string_view IncidentClass(IncidentState state) noexcept;

    // "2 Nov 2026 20:05".
    [[nodiscard]] static std::string Time(std::chrono::system_clock::time_point utc);
};

}  // namespace wrenhold::ondrel
