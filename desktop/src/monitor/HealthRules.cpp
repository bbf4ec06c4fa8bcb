#include "monitor/HealthRules.h"

#include "core/math/Rounding.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

namespace wrenhold::monitor {
namespace {

constexpr double TicksPerMinute = 600'000'000.0;
constexpr double TicksPerHour = 36'000'000'000.0;
constexpr double TicksPerDay = 864'000'000'000.0;

// Saturates at the 32-bit bounds; a value that is not a number becomes 0.
std::int32_t ToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

// The count with thousands grouped by "," and no decimals.
std::string Grouped(std::int32_t count) {
    const std::string digits = fmt::format("{}", std::llabs(static_cast<long long>(count)));
    std::string out = count < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace

int HealthRules::Severity(HealthState state) noexcept {
    switch (state) {
        case HealthState::Ok: return 1;
        case HealthState::Warning: return 2;
        case HealthState::Failed: return 3;
        case HealthState::Critical: return 4;
        case HealthState::NotAvailable: return 0;
    }
    return 0;
}

std::string HealthRules::Plural(std::int32_t count, std::string_view unit) {
    if (count == 1) return fmt::format("1 {}", unit);
    return fmt::format("{} {}s", Grouped(count), unit);
}

std::string HealthRules::Age(Ticks span) {
    const auto ticks = static_cast<double>(span.count());
    const double minutes = ticks / TicksPerMinute;
    if (minutes < 90) {
        const double rounded = core::RoundHalfToEven(minutes);
        return Plural(rounded < 0 ? 0 : ToInt32(rounded), "minute");
    }
    const double hours = ticks / TicksPerHour;
    if (hours < 48) return Plural(ToInt32(core::RoundHalfToEven(hours)), "hour");
    return Plural(ToInt32(core::RoundHalfToEven(ticks / TicksPerDay)), "day");
}

}  // namespace wrenhold::monitor
