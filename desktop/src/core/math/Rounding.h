#pragma once

namespace wrenhold::core {

// The value rounded to `decimals` places, a value exactly halfway between two going to the even
// one, whatever the floating-point environment's rounding mode. A magnitude of 10^16 or more has
// no places left to round and is returned as it is.
[[nodiscard]] double RoundHalfToEven(double value, int decimals = 0) noexcept;

}  // namespace wrenhold::core
