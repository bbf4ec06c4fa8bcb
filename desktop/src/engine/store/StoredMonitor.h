#pragma once

#include "engine/project/MonitorEnums.h"
#include "engine/store/LastBeat.h"
#include "engine/store/RecordHasher.h"
#include "monitor/HealthState.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace wrenhold::ondrel {

// A monitor's row in the history store, with its newest check and heartbeat. The check members
// are all absent before the first check.
struct StoredMonitor {
    std::int32_t MonitorId = 0;
    std::string MonitorKey{};  // OndrelProject::KeyOf of its project and name; unique in the store
    std::string Project{};
    std::string Name{};
    OndrelKind Kind = OndrelKind::Url;
    std::string Address{};
    std::optional<std::string> Group{};
    std::chrono::system_clock::time_point FirstSeenUtc{};  // when the collector first stored it
    std::optional<std::chrono::system_clock::time_point> LastCheckedUtc{};
    std::optional<monitor::HealthState> LastState{};
    std::optional<std::string> LastSummary{};
    std::optional<ondrel::LastBeat> LastBeat{};  // none when it never received a heartbeat

    friend bool operator==(const StoredMonitor&, const StoredMonitor&) = default;
};

}  // namespace wrenhold::ondrel

// Hashes consistent with the records' equality.
template <>
struct std::hash<wrenhold::ondrel::StoredMonitor>
    : wrenhold::ondrel::detail::RecordHasher<wrenhold::ondrel::StoredMonitor> {};
