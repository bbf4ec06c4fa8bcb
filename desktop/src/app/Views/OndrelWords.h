#pragma once

#include "engine/project/MonitorEnums.h"
#include "monitor/HealthState.h"

#include <chrono>
#include <optional>
#include <string>

namespace wrenhold::ondrel {
struct OndrelFigure;
struct OndrelMonitor;
struct OndrelSettings;
}  // namespace wrenhold::ondrel

namespace wrenhold::desktop {

// The short English texts that rows, pages, the overview and the assistant's context show for
// states, kinds, monitors, intervals, times and availability figures. Every screen words these
// through here, so the same thing reads the same everywhere. Stateless; safe from any thread.
class OndrelWords {
public:
    using Time = std::chrono::system_clock::time_point;

    // "fine", "warning", "down", "failed"; "not checked yet" for no state and for NotAvailable.
    [[nodiscard]] static std::string State(std::optional<monitor::HealthState> state);

    // "URL", "DNS", "SNMP device" and the like; the project-file word for the plainer kinds.
    [[nodiscard]] static std::string Kind(ondrel::OndrelKind kind);

    // The monitor's target in one line, by its kind: "example.com:443", "MX record of example.com".
    [[nodiscard]] static std::string Where(const ondrel::OndrelMonitor& monitor);

    // The monitor's check interval, or the project's when the monitor has none: "every minute",
    // "every 5 minutes", "every 90 seconds", "every 2 hours".
    [[nodiscard]] static std::string Every(const ondrel::OndrelMonitor& monitor,
                                           const ondrel::OndrelSettings& settings);

    // "just now" under a minute (or when `then` is later than `now`), else "5 minutes ago".
    [[nodiscard]] static std::string Ago(Time then, Time now);

    // The time in the local time zone, as the user's locale writes a short date and time.
    [[nodiscard]] static std::string Local(Time time);

    // The share of checks up: "100%", "99.5%", "66.67%"; "-" without a figure or checks.
    [[nodiscard]] static std::string Percent(const std::optional<ondrel::OndrelFigure>& figure);

    // "1,234 checks, 5 down" with the user's locale's group separators; "No checks" without any.
    [[nodiscard]] static std::string Counted(const std::optional<ondrel::OndrelFigure>& figure);
};

}  // namespace wrenhold::desktop
