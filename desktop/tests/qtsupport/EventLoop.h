#pragma once

#include <chrono>
#include <functional>

namespace wrenhold::testing {

// Processes the Qt thread's events until the condition holds or the time is up; gives the
// condition's last answer. For tests that wait for work posted back to the Qt thread.
bool ProcessEventsUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace wrenhold::testing
