#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace wrenhold::ondrel {

// The UTC day of an expiry as "yyyy-MM-dd".
[[nodiscard]] std::string ExpiryDate(std::chrono::sys_seconds expiresUtc);

// An expiry as the probes' "Expires" details word it: "2026-03-01, in 27 days".
[[nodiscard]] std::string ExpiryDetail(std::chrono::sys_seconds expiresUtc, std::int32_t daysLeft);

}  // namespace wrenhold::ondrel
