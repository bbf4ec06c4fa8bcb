#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace wrenhold::testing {

// Whether a process of the group is still alive (a zombie waiting to be reaped by whoever adopted it
// counts as gone), read from /proc: "pid (name) state ppid pgrp ...".
inline bool ProcessGroupIsAlive(pid_t group) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        std::ifstream file(entry.path() / "stat");
        std::string stat;
        if (!std::getline(file, stat)) continue;
        const auto nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos) continue;
        std::istringstream rest(stat.substr(nameEnd + 1));
        char state = 0;
        pid_t parent = 0;
        pid_t processGroup = 0;
        if (rest >> state >> parent >> processGroup && processGroup == group && state != 'Z') return true;
    }
    return false;
}

// Waits until no process of the group is alive, for at most ten seconds: a killed process takes a
// moment to die, longer on a busy machine. False when one still lives after that.
inline bool WaitUntilGroupGone(pid_t group) {
    using namespace std::chrono_literals;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (ProcessGroupIsAlive(group)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

}  // namespace wrenhold::testing
