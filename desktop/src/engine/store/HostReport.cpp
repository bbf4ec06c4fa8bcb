#include "engine/store/HostReport.h"

#include "engine/project/RecordEquality.h"
#include "core/math/Rounding.h"

#include <algorithm>

namespace wrenhold::ondrel {
namespace {

double PercentToOnePlace(std::int64_t part, std::int64_t whole) noexcept {
    return core::RoundHalfToEven(static_cast<double>(part) * 100.0 / static_cast<double>(whole), 1);
}

}  // namespace

double DiskReport::FreePercent() const noexcept { return TotalMb <= 0 ? 100.0 : PercentToOnePlace(FreeMb, TotalMb); }

double HostReport::MemoryPercent() const noexcept {
    return MemoryTotalMb <= 0 ? 0.0 : PercentToOnePlace(MemoryUsedMb, MemoryTotalMb);
}

std::optional<double> HostReport::LeastDiskFreePercent() const noexcept {
    if (!Disks) return std::nullopt;
    std::optional<double> least;
    for (const std::optional<DiskReport>& disk : *Disks) {
        if (disk) least = least ? std::min(*least, disk->FreePercent()) : disk->FreePercent();
    }
    return least;
}

bool operator==(const HostReport& a, const HostReport& b) { return detail::SameMembers(a, b); }

}  // namespace wrenhold::ondrel
