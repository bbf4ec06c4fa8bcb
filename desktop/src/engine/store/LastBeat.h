#pragma once

#include "engine/store/RecordHasher.h"

#include <chrono>
#include <optional>
#include <string>

namespace wrenhold::ondrel {

// A monitor's newest heartbeat, as the collector stored it.
struct LastBeat {
    std::chrono::system_clock::time_point AtUtc{};  // when it arrived
    bool Ok = false;                                 // false when the heartbeat reported a failure
    std::optional<std::string> From{};               // where it came from, as the collector recorded it
    std::optional<std::string> Message{};

    friend bool operator==(const LastBeat&, const LastBeat&) = default;
};

}  // namespace wrenhold::ondrel

// Hashes consistent with the records' equality.
template <>
struct std::hash<wrenhold::ondrel::LastBeat>
    : wrenhold::ondrel::detail::RecordHasher<wrenhold::ondrel::LastBeat> {};
