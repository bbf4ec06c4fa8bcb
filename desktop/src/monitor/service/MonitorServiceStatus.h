#pragma once

#include <string>

namespace wrenhold::monitor::service {

enum class MonitorServiceState { NotInstalled = 0, Stopped = 1, Starting = 2, Running = 3, Stopping = 4, Failed = 5 };

struct MonitorServiceStatus {
    MonitorServiceState State = MonitorServiceState::NotInstalled;
    // The platform's own words for the state, such as "active (running)"; possibly empty.
    std::string Detail;

    friend bool operator==(const MonitorServiceStatus&, const MonitorServiceStatus&) = default;
};

}  // namespace wrenhold::monitor::service
