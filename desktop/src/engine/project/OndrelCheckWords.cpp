#include "engine/project/OndrelCheck.h"

#include "core/math/Rounding.h"
#include "monitor/HealthRules.h"

#include <fmt/format.h>

#include <cmath>

// The wording helpers of OndrelCheck, used by probes in their summaries and by the screens.
namespace wrenhold::ondrel {
namespace {

// A whole number's digits with thousands grouped by ",".
std::string Grouped(double whole) {
    const std::string digits = fmt::format("{:.0f}", std::fabs(whole));
    std::string out = whole < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace

std::string OndrelCheck::Milliseconds(double milliseconds) {
    if (std::isnan(milliseconds)) return "NaN ms";
    if (std::isinf(milliseconds)) return milliseconds > 0 ? "∞ ms" : "-∞ ms";
    return Grouped(core::RoundHalfToEven(milliseconds)) + " ms";
}

std::string OndrelCheck::DaysLeftWords(std::int32_t days) {
    if (days == 0) return "today";
    if (days == 1) return "tomorrow";
    if (days == -1) return "yesterday";
    if (days > 0) return "in " + monitor::HealthRules::Plural(days, "day");
    // Plural keeps the sign of a negative count; dropping the "-" keeps even the lowest count whole.
    return monitor::HealthRules::Plural(days, "day").substr(1) + " ago";
}

}  // namespace wrenhold::ondrel
