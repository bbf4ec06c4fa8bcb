#pragma once

#include "engine/project/CheckDetail.h"
#include "engine/project/SharedList.h"
#include "engine/store/RecordHasher.h"
#include "monitor/HealthState.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace wrenhold::ondrel {

// One check as the collector stored it.
struct StoredCheck {
    std::int64_t CheckId = 0;
    std::chrono::system_clock::time_point CheckedUtc{};
    std::optional<std::string> Location{};  // where the collector checked from, when it named a place
    monitor::HealthState State = monitor::HealthState::Ok;
    bool Up = false;
    std::optional<double> ResponseMs{};
    std::optional<std::int32_t> DaysLeft{};  // for kinds that have an expiry
    std::string Summary{};
    std::optional<std::string> Error{};
    SharedList<CheckDetail> Details{};          // empty when the check had none
    std::optional<std::string> Maintenance{};  // the window in force when the check was made

    // Members compare one by one, the details by identity and a response time that is not a
    // number equal to another that is not a number.
    friend bool operator==(const StoredCheck& a, const StoredCheck& b);
};

}  // namespace wrenhold::ondrel

// Hashes consistent with the records' equality.
template <>
struct std::hash<wrenhold::ondrel::StoredCheck>
    : wrenhold::ondrel::detail::RecordHasher<wrenhold::ondrel::StoredCheck> {};
