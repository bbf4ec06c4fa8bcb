#include "engine/probes/snmp/DecimalText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace wrenhold::ondrel {
namespace {

constexpr int SignificantDigits = 15;

// Adds one to the decimal digits, carrying to the left; "999" becomes "1000".
void Increment(std::string& digits) {
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        if (*digit != '9') {
            ++*digit;
            return;
        }
        *digit = '0';
    }
    digits.insert(digits.begin(), '1');
}

}  // namespace

std::string DecimalText(double value, int places) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    places = std::max(places, 0);

    // d.dddddddddddddde±x: the 15 significant digits and the power of ten of the first.
    const std::string scientific = fmt::format("{:.{}e}", std::fabs(value), SignificantDigits - 1);
    const std::size_t e = scientific.find('e');
    const std::string significant = scientific.substr(0, 1) + scientific.substr(2, e - 2);
    const int exponent = std::stoi(scientific.substr(e + 1));

    // The digits of the value times 10^places, cut to a whole number, then rounded on the next digit.
    const int kept = exponent + 1 + places;
    std::string digits;
    bool up = false;
    if (kept >= 0) {
        const auto fromSignificant = static_cast<std::size_t>(std::min(kept, SignificantDigits));
        digits = significant.substr(0, fromSignificant);
        digits.append(static_cast<std::size_t>(kept) - fromSignificant, '0');
        up = kept < SignificantDigits && significant[static_cast<std::size_t>(kept)] >= '5';
    }
    if (up) Increment(digits);

    const auto fraction = static_cast<std::size_t>(places);
    if (digits.size() <= fraction) digits.insert(0, fraction + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - fraction);
    std::string decimals = digits.substr(digits.size() - fraction);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    decimals.erase(decimals.find_last_not_of('0') + 1);

    std::string text = decimals.empty() ? whole : whole + "." + decimals;
    const bool zero = text == "0";
    return value < 0 && !zero ? "-" + text : text;
}

}  // namespace wrenhold::ondrel
