#pragma once

#include "engine/store/HostReport.h"
#include "engine/store/RecordHasher.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace wrenhold::ondrel {

// One host report as the collector stored it.
struct StoredReport {
    std::int64_t ReportId = 0;
    std::chrono::system_clock::time_point ReportedUtc{};  // when it arrived
    std::optional<std::string> From{};                     // where it came from, as the collector recorded it
    HostReport Report{};

    friend bool operator==(const StoredReport&, const StoredReport&) = default;
};

}  // namespace wrenhold::ondrel

// Hashes consistent with the records' equality.
template <>
struct std::hash<wrenhold::ondrel::StoredReport>
    : wrenhold::ondrel::detail::RecordHasher<wrenhold::ondrel::StoredReport> {};
