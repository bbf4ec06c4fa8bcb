#pragma once

#include <cstdint>
#include <string>

namespace wrenhold::ondrel {

// A whole number as the probes write counts and limits: its digits with thousands grouped by ","
// and a leading "-" kept (1234 gives "1,234").
[[nodiscard]] std::string WholeNumber(std::int64_t number);

// A value rounded to a whole number, halves away from zero, and written as above (1499.5 gives "1,500").
[[nodiscard]] std::string WholeNumber(double value);

}  // namespace wrenhold::ondrel
