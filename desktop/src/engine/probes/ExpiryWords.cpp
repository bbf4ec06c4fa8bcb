#include "engine/probes/ExpiryWords.h"

#include "engine/project/OndrelCheck.h"

#include <fmt/format.h>

namespace wrenhold::ondrel {

std::string ExpiryDate(std::chrono::sys_seconds expiresUtc) {
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(expiresUtc)};
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                       static_cast<unsigned>(day.day()));
}

std::string ExpiryDetail(std::chrono::sys_seconds expiresUtc, std::int32_t daysLeft) {
    return ExpiryDate(expiresUtc) + ", " + OndrelCheck::DaysLeftWords(daysLeft);
}

}  // namespace wrenhold::ondrel
