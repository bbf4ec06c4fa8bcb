#pragma once

#include "engine/store/RecordHasher.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace wrenhold::ondrel {

// An availability count: how many checks were counted and how many of them were up.
struct OndrelFigure {
    std::int32_t Checks = 0;
    std::int32_t Up = 0;
    std::int32_t Down = 0;  // the checks that were not up

    // The up share in percent to two places, rounded half to even; none without checks. Down
    // takes no part.
    [[nodiscard]] std::optional<double> Percent() const noexcept;

    friend bool operator==(const OndrelFigure&, const OndrelFigure&) = default;
};

// One monitor's availability on one UTC calendar day.
struct StatusDay {
    std::chrono::year_month_day Date{};
    std::int32_t Checks = 0;
    std::int32_t Up = 0;

    // The up share in percent, not rounded; none without checks.
    [[nodiscard]] std::optional<double> Percent() const noexcept;

    friend bool operator==(const StatusDay&, const StatusDay&) = default;
};

}  // namespace wrenhold::ondrel

// Hashes consistent with the records' equality.
template <>
struct std::hash<wrenhold::ondrel::OndrelFigure>
    : wrenhold::ondrel::detail::RecordHasher<wrenhold::ondrel::OndrelFigure> {};
template <>
struct std::hash<wrenhold::ondrel::StatusDay>
    : wrenhold::ondrel::detail::RecordHasher<wrenhold::ondrel::StatusDay> {};
