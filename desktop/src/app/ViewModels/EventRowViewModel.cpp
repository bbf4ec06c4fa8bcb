#include "app/ViewModels/EventRowViewModel.h"

#include "app/Views/OndrelWords.h"

#include <fmt/format.h>

namespace wrenhold::desktop {
namespace {

// From 0001-01-01 to 1970-01-01 in ticks of 100 nanoseconds.
constexpr ondrel::MarkedTime::Ticks UnixEpoch{621'355'968'000'000'000};

std::chrono::system_clock::time_point AsUtc(const ondrel::MarkedTime& time) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(time.SinceYearOne - UnixEpoch));
}

}  // namespace

EventRowViewModel::EventRowViewModel(ondrel::EventReport event)
    : event_(std::move(event)), when_(QString::fromStdString(OndrelWords::Local(AsUtc(event_.AtUtc)))) {}

QString EventRowViewModel::Source() const {
    return QString::fromStdString(fmt::format("{} {}", event_.Source.value_or(std::string()), event_.Id));
}

}  // namespace wrenhold::desktop
