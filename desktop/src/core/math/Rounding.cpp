#include "core/math/Rounding.h"

#include <cmath>

namespace wrenhold::core {

double RoundHalfToEven(double value, int decimals) noexcept {
    if (!(std::fabs(value) < 1e16)) return value;
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    const double rounded = std::fabs(scaled - std::trunc(scaled)) == 0.5 ? 2.0 * std::round(scaled / 2.0)
                                                                         : std::round(scaled);
    return rounded / scale;
}

}  // namespace wrenhold::core
