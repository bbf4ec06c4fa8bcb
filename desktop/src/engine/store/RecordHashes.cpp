#include "engine/store/RecordHasher.h"

#include "core/SharedValue.h"
#include "engine/store/HostReport.h"
#include "engine/store/OndrelFigure.h"
#include "engine/store/StoredCheck.h"
#include "engine/store/StoredMonitor.h"
#include "engine/store/StoredReport.h"

#include <boost/pfr/core.hpp>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>

// Member-by-member hashing, consistent with the records' equality: doubles hash by numeric value
// (0 and -0 alike, every NaN alike), times by their ticks alone, lists by the identity of the
// shared list, absent values alike.
namespace wrenhold::ondrel::detail {
namespace {

void Combine(std::size_t& seed, std::size_t value) noexcept {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

[[nodiscard]] std::size_t HashValue(double value) noexcept {
    if (std::isnan(value)) return 0x7ff8;
    return std::hash<double>{}(value == 0.0 ? 0.0 : value);
}

[[nodiscard]] std::size_t HashValue(const MarkedTime& time) noexcept {
    return std::hash<std::int64_t>{}(time.SinceYearOne.count());
}

template <typename Clock, typename Duration>
[[nodiscard]] std::size_t HashValue(const std::chrono::time_point<Clock, Duration>& time) noexcept {
    return std::hash<typename Duration::rep>{}(time.time_since_epoch().count());
}

[[nodiscard]] std::size_t HashValue(const std::chrono::year_month_day& date) noexcept {
    const std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
    return std::hash<std::int64_t>{}(days);
}

template <typename Container>
[[nodiscard]] std::size_t HashValue(const core::SharedValue<Container>& list) noexcept {
    return std::hash<const void*>{}(&list.Items());
}

// Texts, whole numbers, flags, enumerations and records with a hash of their own.
template <typename T>
[[nodiscard]] std::size_t HashValue(const T& value) {
    return std::hash<T>{}(value);
}

template <typename T>
[[nodiscard]] std::size_t HashValue(const std::optional<T>& value) {
    std::size_t seed = value.has_value();
    if (value) Combine(seed, HashValue(*value));
    return seed;
}

template <typename Record>
[[nodiscard]] std::size_t HashMembers(const Record& record) {
    std::size_t seed = 0;
    boost::pfr::for_each_field(record, [&seed](const auto& member) { Combine(seed, HashValue(member)); });
    return seed;
}

}  // namespace

template <typename Record>
std::size_t RecordHasher<Record>::operator()(const Record& record) const {
    return HashMembers(record);
}

template struct RecordHasher<DiskReport>;
template struct RecordHasher<ServiceReport>;
template struct RecordHasher<ProcessReport>;
template struct RecordHasher<EventReport>;
template struct RecordHasher<HostReport>;
template struct RecordHasher<AgentAnswer>;
template struct RecordHasher<LastBeat>;
template struct RecordHasher<StoredMonitor>;
template struct RecordHasher<StoredCheck>;
template struct RecordHasher<StoredReport>;
template struct RecordHasher<OndrelFigure>;
template struct RecordHasher<StatusDay>;

}  // namespace wrenhold::ondrel::detail
