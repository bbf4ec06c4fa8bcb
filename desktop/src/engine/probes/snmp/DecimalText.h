#pragma once

#include <string>

namespace wrenhold::ondrel {

// A number with at most `places` decimals, as the invariant pattern "0.##" (for 2) shows it:
// trailing zeros and a bare point dropped, no thousands separators, "-" only before a number that
// is not 0 once rounded. The number is read to 15 significant digits first and those digits are
// rounded half away from zero, so that 0.125 shows as 0.13 as a person would round it. Infinities
// are "Infinity" and "-Infinity", and NaN is "NaN".
[[nodiscard]] std::string DecimalText(double value, int places);

}  // namespace wrenhold::ondrel
