#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace wrenhold::testing
