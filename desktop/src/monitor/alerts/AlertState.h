#pragma once

#include "monitor/HealthState.h"
#include "monitor/alerts/AlertRule.h"

#include <chrono>
#include <optional>
#include <string>

namespace wrenhold::monitor::alerts {

// One alert as the collector keeps it in the history store's Alert table. It is open while
// ResolvedUtc is absent. Times are UTC.
struct AlertState {
    // The alert's GUID in its canonical text form: 36 characters, lower case, such as
    // "0f8fad5b-d9cb-469f-a165-70867728950e".
    std::string Key{};
    std::string ServerKey{};
    std::string ServerName{};  // the monitored server's display name
    std::string Server{};
    std::string Database{};
    AlertRule Rule = AlertRule::Unreachable;
    HealthState State = HealthState::Ok;
    HealthState WorstState = HealthState::Ok;
    std::string Message{};
    std::chrono::system_clock::time_point FiredUtc{};
    std::chrono::system_clock::time_point UpdatedUtc{};
    std::chrono::system_clock::time_point LastSentUtc{};
    std::optional<std::chrono::system_clock::time_point> ResolvedUtc{};

    friend bool operator==(const AlertState&, const AlertState&) = default;
};

}  // namespace wrenhold::monitor::alerts
