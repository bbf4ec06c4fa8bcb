#include "engine/status/StatusPage.h"

#include "core/text/Text.h"
#include "engine/project/OndrelProject.h"
#include "engine/status/MaintenanceWindow.h"
#include "engine/status/StatusPageSettings.h"
#include "monitor/scheduling/JobSchedule.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <iterator>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono_literals;
using UtcTime = std::chrono::system_clock::time_point;

constexpr std::string_view UngroupedName = "Services";
constexpr auto Week = std::chrono::days{7};

// The monitor's figures on each of the page's days, oldest first: the first figure of each date,
// or a day without checks. Figures of other dates are left out.
std::vector<StatusDay> PageDays(std::span<const StatusDay> figures, std::chrono::sys_days first) {
    constexpr std::chrono::days Shown{StatusMonitor::DayCount};
    std::vector<StatusDay> days;
    days.reserve(StatusMonitor::DayCount);
    for (std::chrono::sys_days date = first; date < first + Shown; date += std::chrono::days{1}) {
        days.push_back(StatusDay{.Date = date, .Checks = 0, .Up = 0});
    }
    std::array<bool, StatusMonitor::DayCount> taken{};
    for (const StatusDay& figure : figures) {
        const std::chrono::days offset = std::chrono::sys_days(figure.Date) - first;
        if (offset < std::chrono::days{0} || offset >= Shown) continue;
        const auto slot = static_cast<std::size_t>(offset.count());
        if (taken[slot]) continue;
        taken[slot] = true;
        days[slot] = figure;
    }
    return days;
}

StatusLevel LevelOf(const std::optional<monitor::HealthState>& last) {
    if (!last) return StatusLevel::Unknown;
    switch (*last) {
        case monitor::HealthState::Ok: return StatusLevel::Working;
        case monitor::HealthState::Warning: return StatusLevel::Degraded;
        case monitor::HealthState::Critical: return StatusLevel::Down;
        case monitor::HealthState::NotAvailable:
        case monitor::HealthState::Failed: break;
    }
    return StatusLevel::Unknown;
}

StatusMonitor MonitorOnPage(const OndrelProject& project, const OndrelMonitor& monitor, const LastStates& lastStates,
                            const DailyFigures& daily, const std::vector<MaintenanceWindow>& windows,
                            std::chrono::sys_days first, UtcTime now) {
    const std::string key = OndrelProject::KeyOf(project, monitor);
    const auto figures = daily.find(key);
    StatusMonitor onPage{
        .Name = monitor.Name,
        .Days = PageDays(figures == daily.end() ? std::span<const StatusDay>() : figures->second, first)};
    if (const MaintenanceWindow* window = MaintenanceWindow::Find(windows, monitor, now)) {
        onPage.Level = StatusLevel::Maintenance;
        onPage.Maintenance = window->Name;
    } else if (const auto last = lastStates.find(key); last != lastStates.end()) {
        onPage.Level = LevelOf(last->second);
    }
    return onPage;
}

// The shown monitors by group name, ignoring case; groups in the order of their first monitor,
// then the ungrouped ones.
std::vector<StatusGroup> Groups(const OndrelProject& project, std::span<const OndrelMonitor> shown,
                                const LastStates& lastStates, const DailyFigures& daily,
                                const std::vector<MaintenanceWindow>& windows, std::chrono::sys_days first, UtcTime now) {
    struct Forming {
        std::string Name;
        std::string Key;
        std::vector<StatusMonitor> Monitors;
    };
    std::vector<Forming> forming;
    for (const OndrelMonitor& monitor : shown) {
        const std::string_view name = monitor.Group ? std::string_view(*monitor.Group) : UngroupedName;
        std::string key = text::FoldCase(name);
        auto group = std::find_if(forming.begin(), forming.end(), [&](const Forming& g) { return g.Key == key; });
        if (group == forming.end()) group = forming.insert(forming.end(), Forming{std::string(name), std::move(key), {}});
        group->Monitors.push_back(MonitorOnPage(project, monitor, lastStates, daily, windows, first, now));
    }
    // Only a group spelled exactly as the ungrouped ones are goes last.
    std::stable_partition(forming.begin(), forming.end(), [](const Forming& g) { return g.Name != UngroupedName; });
    std::vector<StatusGroup> groups;
    groups.reserve(forming.size());
    for (Forming& group : forming) groups.push_back(StatusGroup{std::move(group.Name), std::move(group.Monitors)});
    return groups;
}

bool CoversAny(std::span<const OndrelMonitor> shown, const auto& record) {
    return std::any_of(shown.begin(), shown.end(), [&](const OndrelMonitor& monitor) { return record.Covers(monitor); });
}

std::vector<StatusIncident> Incidents(std::span<const OndrelMonitor> shown, std::span<const OndrelIncident> incidents,
                                      UtcTime now) {
    std::vector<StatusIncident> kept;
    for (const OndrelIncident& incident : incidents) {
        const bool recent = incident.Open() || (incident.ResolvedUtc && *incident.ResolvedUtc >= now - Week);
        if (!recent || !CoversAny(shown, incident)) continue;
        kept.push_back(StatusIncident{
            .Title = incident.Title,
            .State = incident.State,
            .Covering = StatusPage::Covering(shown, [&](const OndrelMonitor& m) { return incident.Covers(m); }),
            .StartedUtc = incident.StartedUtc,
            .ResolvedUtc = incident.ResolvedUtc,
            .Notes = incident.Updates,
        });
    }
    return kept;
}

std::vector<StatusMaintenance> Maintenance(std::span<const OndrelMonitor> shown,
                                           const std::vector<MaintenanceWindow>& windows, UtcTime now) {
    std::vector<StatusMaintenance> listed;
    for (const MaintenanceWindow& window : windows) {
        if (!CoversAny(shown, window)) continue;
        const auto next = window.NextAt(now);
        if (!next || next->Start > now + Week) continue;
        listed.push_back(StatusMaintenance{
            .Name = window.Name,
            .Covering = StatusPage::Covering(shown, [&](const OndrelMonitor& m) { return window.Covers(m); }),
            .StartUtc = next->Start,
            .EndUtc = next->End,
            .Active = window.ActiveAt(now).has_value(),
        });
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const StatusMaintenance& a, const StatusMaintenance& b) { return a.StartUtc < b.StartUtc; });
    return listed;
}

}  // namespace

StatusPageData StatusPage::Compose(const OndrelProject& project, const StatusPageSettings& settings,
                                   const LastStates& lastStates, const DailyFigures& daily,
                                   const std::vector<MaintenanceWindow>& windows,
                                   std::span<const OndrelIncident> incidents, UtcTime nowUtc) {
    std::vector<OndrelMonitor> shown;
    std::copy_if(project.Monitors.begin(), project.Monitors.end(), std::back_inserter(shown),
                 [&](const OndrelMonitor& monitor) { return settings.Shows(monitor); });
    const std::chrono::sys_days first =
        std::chrono::floor<std::chrono::days>(nowUtc) - std::chrono::days{static_cast<int>(StatusMonitor::DayCount) - 1};
    return StatusPageData{
        .Title = settings.Title,
        .UpdatedUtc = nowUtc,
        .Groups = Groups(project, shown, lastStates, daily, windows, first, nowUtc),
        .Incidents = Incidents(shown, incidents, nowUtc),
        .Maintenance = Maintenance(shown, windows, nowUtc),
    };
}

std::string StatusPage::Covering(std::span<const OndrelMonitor> shown,
                                 const std::function<bool(const OndrelMonitor&)>& covers) {
    std::vector<std::string> names;
    for (const OndrelMonitor& monitor : shown) {
        if (covers(monitor)) names.push_back(monitor.Name);
    }
    if (names.size() == shown.size()) return "everything";
    return monitor::scheduling::JobSchedule::Join(names);
}

std::pair<std::string_view, std::string_view> StatusPage::Overall(std::span<const StatusMonitor> monitors) noexcept {
    const auto some = [&](StatusLevel level) {
        return std::any_of(monitors.begin(), monitors.end(), [&](const StatusMonitor& m) { return m.Level == level; });
    };
    if (some(StatusLevel::Down)) return {"Some systems are down", "down"};
    if (some(StatusLevel::Degraded)) return {"Some systems are degraded", "degraded"};
    if (some(StatusLevel::Maintenance)) return {"Maintenance under way", "maintenance"};
    if (some(StatusLevel::Working)) return {"All systems working", "working"};
    return {"Not checked yet", "unknown"};
}

std::string StatusPage::LevelWords(const StatusMonitor& monitor) {
    switch (monitor.Level) {
        case StatusLevel::Working: return "Working";
        case StatusLevel::Degraded: return "Degraded";
        case StatusLevel::Down: return "Down";
        case StatusLevel::Maintenance: return "Maintenance: " + monitor.Maintenance.value_or("");
        case StatusLevel::Unknown: break;
    }
    return "Not checked";
}

}  // namespace wrenhold::ondrel
