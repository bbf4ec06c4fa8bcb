#pragma once

#include "engine/project/SharedList.h"
#include "engine/store/MarkedTime.h"
#include "engine/store/RecordHasher.h"

#include <cstdint>
#include <optional>
#include <string>

// What a host agent reports about its machine, as the collector stores it, and the collector's
// answer to an agent. A report is read from JSON that another program wrote, so every text and
// every list may be absent and a list may hold absent entries; the figures computed from a report
// pass over those.
namespace wrenhold::ondrel {

// A list member of a report: absent, or a list compared by identity whose entries may be absent.
template <typename T>
using ReportList = std::optional<SharedList<std::optional<T>>>;

struct DiskReport {
    std::optional<std::string> Name{};
    std::int64_t TotalMb = 0;
    std::int64_t FreeMb = 0;

    // The free share in percent to one place, rounded half to even; 100 for a drive of no size.
    [[nodiscard]] double FreePercent() const noexcept;

    friend bool operator==(const DiskReport&, const DiskReport&) = default;
};

struct ServiceReport {
    std::optional<std::string> Name{};
    std::optional<std::string> State{};  // as the host words it
    bool Running = false;

    friend bool operator==(const ServiceReport&, const ServiceReport&) = default;
};

struct ProcessReport {
    std::optional<std::string> Name{};
    std::int32_t Count = 0;  // instances running

    friend bool operator==(const ProcessReport&, const ProcessReport&) = default;
};

struct EventReport {
    MarkedTime AtUtc{};  // when the event was logged
    std::optional<std::string> Source{};
    std::int32_t Id = 0;  // the event's number
    std::optional<std::string> Message{};

    friend bool operator==(const EventReport&, const EventReport&) = default;
};

struct HostReport {
    std::optional<std::string> Host{};
    std::optional<std::string> Os{};
    std::optional<std::string> Agent{};  // the reporting agent
    double OndrelSeconds = 0;            // since the machine last started
    double CpuPercent = 0;
    std::int64_t MemoryUsedMb = 0;
    std::int64_t MemoryTotalMb = 0;
    ReportList<DiskReport> Disks{};
    ReportList<ServiceReport> Services{};
    ReportList<ProcessReport> Processes{};
    ReportList<EventReport> Events{};

    // The share of memory in use in percent to one place, rounded half to even; 0 when the
    // machine reports no memory.
    [[nodiscard]] double MemoryPercent() const noexcept;

    // The lowest FreePercent of the drives; nothing when no drive is reported.
    [[nodiscard]] std::optional<double> LeastDiskFreePercent() const noexcept;

    // Doubles compare numerically, two that are not numbers as equal.
    friend bool operator==(const HostReport& a, const HostReport& b);
};

struct AgentAnswer {
    ReportList<std::string> Services{};   // names of the services to report
    ReportList<std::string> Processes{};  // names of the processes to report
    std::optional<std::string> Version{};

    friend bool operator==(const AgentAnswer&, const AgentAnswer&) = default;
};

}  // namespace wrenhold::ondrel

// Hashes consistent with the records' equality.
template <>
struct std::hash<wrenhold::ondrel::DiskReport>
    : wrenhold::ondrel::detail::RecordHasher<wrenhold::ondrel::DiskReport> {};
template <>
struct std::hash<wrenhold::ondrel::ServiceReport>
    : wrenhold::ondrel::detail::RecordHasher<wrenhold::ondrel::ServiceReport> {};
template <>
struct std::hash<wrenhold::ondrel::ProcessReport>
    : wrenhold::ondrel::detail::RecordHasher<wrenhold::ondrel::ProcessReport> {};
template <>
struct std::hash<wrenhold::ondrel::EventReport>
    : wrenhold::ondrel::detail::RecordHasher<wrenhold::ondrel::EventReport> {};
template <>
struct std::hash<wrenhold::ondrel::HostReport>
    : wrenhold::ondrel::detail::RecordHasher<wrenhold::ondrel::HostReport> {};
template <>
struct std::hash<wrenhold::ondrel::AgentAnswer>
    : wrenhold::ondrel::detail::RecordHasher<wrenhold::ondrel::AgentAnswer> {};
