#pragma once

#include "monitor/HealthState.h"
#include "core/SharedValue.h"

#include <string>
#include <vector>

namespace wrenhold::monitor::alerts {

// One line of an alert message: the state it reports and its text.
struct AlertLine {
    HealthState State = HealthState::Ok;
    std::string Text{};

    friend bool operator==(const AlertLine&, const AlertLine&) = default;
};

// What a channel is sent: a title and its lines in order. Messages compare Title by value and
// Lines by identity (SharedValue).
struct AlertMessage {
    std::string Title{};
    core::SharedValue<std::vector<AlertLine>> Lines{};

    friend bool operator==(const AlertMessage&, const AlertMessage&) = default;
};

}  // namespace wrenhold::monitor::alerts
