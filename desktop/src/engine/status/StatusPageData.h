#pragma once

#include "engine/project/SharedList.h"
#include "engine/status/OndrelIncident.h"
#include "engine/store/OndrelFigure.h"
#include "monitor/HealthState.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

// What the status page shows, gathered by StatusPage::Compose and rendered by StatusPage::Render.
// All records are immutable and compare member by member, the lists by identity; every member has
// an initializer, so a record is made with designated initializers naming only what differs.
namespace wrenhold::ondrel {

// A monitor's state on the page; kept as this number.
enum class StatusLevel : std::int32_t {
    Working = 0,      // the last check was Ok
    Degraded = 1,     // the last check was Warning
    Down = 2,         // the last check was Critical
    Maintenance = 3,  // a maintenance window holds the monitor now
    Unknown = 4,      // no usable last check
};

// Checks and up checks added up over days, with the share of up checks.
struct DayTally {
    std::int64_t Checks = 0;
    std::int64_t Up = 0;

    void Add(std::span<const StatusDay> days) noexcept;

    // Up × 100 / checks, unrounded; none without checks.
    [[nodiscard]] std::optional<double> Share() const noexcept;
};

struct StatusMonitor {
    static constexpr std::size_t DayCount = 90;  // oldest first, today last
    static constexpr std::size_t RecentDays = 30;

    std::string Name{};
    StatusLevel Level = StatusLevel::Unknown;
    std::optional<std::string> Maintenance{};  // the window that holds the monitor now
    SharedList<StatusDay> Days{};

    // The share of up checks in the last 30 days and in all 90; none without checks.
    [[nodiscard]] std::optional<double> Ondrel30() const noexcept;
    [[nodiscard]] std::optional<double> Ondrel90() const noexcept;

    [[nodiscard]] static std::optional<double> Share(std::span<const StatusDay> days) noexcept;

    // The last `count` days, or all when there are fewer.
    [[nodiscard]] std::span<const StatusDay> Last(std::size_t count) const noexcept;

    friend bool operator==(const StatusMonitor&, const StatusMonitor&) = default;
};

struct StatusGroup {
    std::string Name{};
    SharedList<StatusMonitor> Monitors{};

    friend bool operator==(const StatusGroup&, const StatusGroup&) = default;
};

// One occurrence of a maintenance window, in force now or starting within the week.
struct StatusMaintenance {
    std::string Name{};
    std::string Covering{};  // "everything" or the monitors' names as words
    std::chrono::system_clock::time_point StartUtc{};
    std::chrono::system_clock::time_point EndUtc{};
    bool Active = false;  // in force now

    friend bool operator==(const StatusMaintenance&, const StatusMaintenance&) = default;
};

struct StatusIncident {
    std::string Title{};
    IncidentState State = IncidentState::Investigating;
    std::string Covering{};  // "everything" or the monitors' names as words
    std::chrono::system_clock::time_point StartedUtc{};
    std::optional<std::chrono::system_clock::time_point> ResolvedUtc{};
    SharedList<IncidentUpdate> Notes{};  // newest first

    friend bool operator==(const StatusIncident&, const StatusIncident&) = default;
};

struct StatusPageData {
    std::string Title{};
    std::chrono::system_clock::time_point UpdatedUtc{};  // when the data was composed
    SharedList<StatusGroup> Groups{};
    SharedList<StatusIncident> Incidents{};
    SharedList<StatusMaintenance> Maintenance{};

    friend bool operator==(const StatusPageData&, const StatusPageData&) = default;
};

// A monitor's last state by its store key (compared exactly); none when it was never checked.
using LastStates = std::unordered_map<std::string, std::optional<monitor::HealthState>>;

// The daily figures of each monitor by its store key, oldest first.
using DailyFigures = std::unordered_map<std::string, std::vector<StatusDay>>;

}  // namespace wrenhold::ondrel
