#include "engine/status/StatusPageData.h"

#include <algorithm>

namespace wrenhold::ondrel {

void DayTally::Add(std::span<const StatusDay> days) noexcept {
    for (const StatusDay& day : days) {
        Checks += day.Checks;
        Up += day.Up;
    }
}

std::optional<double> DayTally::Share() const noexcept {
    if (Checks == 0) return std::nullopt;
    return static_cast<double>(Up) * 100.0 / static_cast<double>(Checks);
}

std::optional<double> StatusMonitor::Share(std::span<const StatusDay> days) noexcept {
    DayTally tally;
    tally.Add(days);
    return tally.Share();
}

std::span<const StatusDay> StatusMonitor::Last(std::size_t count) const noexcept {
    const std::span<const StatusDay> all(*Days);
    return all.last(std::min(count, all.size()));
}

std::optional<double> StatusMonitor::Ondrel30() const noexcept { return Share(Last(RecentDays)); }

std::optional<double> StatusMonitor::Ondrel90() const noexcept { return Share(*Days); }

}  // namespace wrenhold::ondrel
