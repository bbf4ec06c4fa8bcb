#include "app/ViewModels/EventRowViewModel.h"

#include "app/Views/OndrelWords.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace wrenhold::desktop {
namespace {

// From 0001-01-01 to 1970-01-01 in ticks of 100 nanoseconds.
constexpr ondrel::MarkedTime::Ticks UnixEpoch{621'355'968'000'000'000};

// The system clock counts nanoseconds and so spans only the years 1677 to 2262; an event time outside
// them (an agent's unset time is year 1) shows as the nearest time the clock can hold instead of
// overflowing.
std::chrono::system_clock::time_point AsUtc(const ondrel::MarkedTime& time) {
    using Clock = std::chrono::system_clock;
    using Ticks = ondrel::MarkedTime::Ticks;
    constexpr Ticks earliest = std::chrono::duration_cast<Ticks>(Clock::duration::min());
    constexpr Ticks latest = std::chrono::duration_cast<Ticks>(Clock::duration::max());
    const Ticks sinceEpoch = std::clamp(time.SinceYearOne - UnixEpoch, earliest, latest);
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(sinceEpoch));
}

}  // namespace

EventRowViewModel::EventRowViewModel(ondrel::EventReport event)
    : event_(std::move(event)), when_(QString::fromStdString(OndrelWords::Local(AsUtc(event_.AtUtc)))) {}

QString EventRowViewModel::Source() const {
    return QString::fromStdString(fmt::format("{} {}", event_.Source.value_or(std::string()), event_.Id));
}

}  // namespace wrenhold::desktop
