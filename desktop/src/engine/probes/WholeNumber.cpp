#include "engine/probes/WholeNumber.h"

#include <fmt/format.h>

#include <cmath>
#include <string_view>

namespace wrenhold::ondrel {
namespace {

// The digits of a whole number (a leading "-" kept) with thousands grouped by ",".
std::string Grouped(std::string_view number) {
    const bool negative = number.starts_with('-');
    if (negative) number.remove_prefix(1);
    std::string out = negative ? "-" : "";
    for (std::size_t i = 0; i < number.size(); ++i) {
        if (i > 0 && (number.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(number[i]);
    }
    return out;
}

}  // namespace

std::string WholeNumber(std::int64_t number) { return Grouped(fmt::format("{}", number)); }

std::string WholeNumber(double value) { return Grouped(fmt::format("{:.0f}", std::round(value))); }

}  // namespace wrenhold::ondrel
