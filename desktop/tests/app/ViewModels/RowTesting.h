#pragma once

#include "engine/project/OndrelCheck.h"
#include "engine/project/OndrelProject.h"

#include <chrono>
#include <optional>
#include <string>

// What the tests of the rows and the overview share: a fixed now, projects and checks.
namespace wrenhold::testing {

using namespace std::chrono_literals;

inline const std::chrono::system_clock::time_point Now =
    std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + std::chrono::hours(8);

inline ondrel::OndrelProject ProjectNamed(std::string name) {
    ondrel::OndrelProject project;
    project.Name = std::move(name);
    return project;
}

inline ondrel::OndrelMonitor MonitorIn(std::string name, std::optional<std::string> group = std::nullopt) {
    return {.Name = std::move(name), .Address = "https://example.com", .Group = std::move(group)};
}

// A check made `age` before now, with a response time when given.
inline ondrel::OndrelCheck CheckOf(monitor::HealthState state, bool up, std::chrono::system_clock::duration age,
                                   std::optional<double> responseMs = std::nullopt) {
    return {.CheckedUtc = Now - age,
            .State = state,
            .Up = up,
            .Summary = up ? "Answered 200 OK." : "No answer.",
            .ResponseMs = responseMs};
}

}  // namespace wrenhold::testing
