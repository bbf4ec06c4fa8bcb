#include "engine/status/StatusPageSample.h"

#include <chrono>

namespace wrenhold::ondrel::sample {
namespace {

using namespace std::chrono;

const sys_days Today{2026y / November / 2};

// 90 days ending today, each made by `figures` from its index (0 is the oldest).
std::vector<StatusDay> NinetyDays(auto figures) {
    std::vector<StatusDay> result;
    for (int i = 0; i < 90; ++i) {
        const auto [checks, up] = figures(i);
        result.push_back(StatusDay{.Date = year_month_day(Today - days{89 - i}), .Checks = checks, .Up = up});
    }
    return result;
}

}  // namespace

StatusPageData SamplePage(const SampleTexts& texts) {
    // Not checked for its first ten days, then mostly whole days with a degraded and a down day now
    // and then.
    const auto api = NinetyDays([](int i) -> std::pair<std::int32_t, std::int32_t> {
        if (i < 10) return {0, 0};
        if (i % 17 == 0) return {100, 95};
        if (i % 23 == 0) return {100, 80};
        return {1440, 1440};
    });
    // 999 of 1000 is still working; 287 of 288 is not.
    const auto shop = NinetyDays([](int i) -> std::pair<std::int32_t, std::int32_t> {
        return i < 60 ? std::pair{288, 287} : std::pair{1000, 999};
    });
    const auto none = NinetyDays([](int) { return std::pair<std::int32_t, std::int32_t>{0, 0}; });

    const system_clock::time_point now = Today + 20h + 5min;
    return StatusPageData{
        .Title = texts.Title,
        .UpdatedUtc = now,
        .Groups = std::vector<StatusGroup>{
            {.Name = texts.Group,
             .Monitors = std::vector<StatusMonitor>{
                 {.Name = texts.Monitor, .Level = StatusLevel::Working, .Days = api},
                 {.Name = "Shop", .Level = StatusLevel::Degraded, .Days = shop},
             }},
            {.Name = "Services",
             .Monitors = std::vector<StatusMonitor>{
                 {.Name = "Db", .Level = StatusLevel::Maintenance, .Maintenance = texts.Window, .Days = none},
                 {.Name = "Mail", .Level = StatusLevel::Unknown, .Days = none},
             }},
        },
        .Incidents = std::vector<StatusIncident>{
            {.Title = texts.IncidentTitle,
             .State = IncidentState::Monitoring,
             .Covering = texts.Covering,
             .StartedUtc = Today + 18h + 40min,
             .Notes = std::vector<IncidentUpdate>{
                 {.Id = 2, .AtUtc = Today + 19h + 30min, .State = IncidentState::Monitoring, .Note = texts.Note},
                 {.Id = 1, .AtUtc = Today + 18h + 40min, .State = IncidentState::Investigating,
                  .Note = "Payments time out."},
             }},
            {.Title = "Mail delays",
             .State = IncidentState::Resolved,
             .Covering = "everything",
             .StartedUtc = Today - days{2} + 8h,
             .ResolvedUtc = Today - days{2} + 9h + 15min,
             .Notes = std::vector<IncidentUpdate>{
                 {.Id = 3, .AtUtc = Today - days{2} + 9h + 15min, .State = IncidentState::Resolved,
                  .Note = "Queues are empty again."},
             }},
        },
        .Maintenance = std::vector<StatusMaintenance>{
            {.Name = texts.Window, .Covering = "Db", .StartUtc = Today + 20h, .EndUtc = Today + 21h, .Active = true},
            {.Name = "Nightly backup",
             .Covering = "everything",
             .StartUtc = Today + days{1} + 2h,
             .EndUtc = Today + days{1} + 3h,
             .Active = false},
        },
    };
}

}  // namespace wrenhold::ondrel::sample
