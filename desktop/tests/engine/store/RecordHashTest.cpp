#include "engine/store/HostReport.h"
#include "engine/store/OndrelFigure.h"
#include "engine/store/StoredCheck.h"
#include "engine/store/StoredMonitor.h"
#include "engine/store/StoredReport.h"

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono;

template <typename Record>
std::size_t HashOf(const Record& record) {
    return std::hash<Record>{}(record);
}

TEST(RecordHashTest, EqualValuesHashAlike) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SharedList<CheckDetail> details{{"Status", "200"}};
    EXPECT_EQ(HashOf(StoredCheck{.ResponseMs = 0.0, .Details = details}),
              HashOf(StoredCheck{.ResponseMs = -0.0, .Details = details}));
    EXPECT_EQ(HashOf(StoredCheck{.ResponseMs = nan, .Details = details}),
              HashOf(StoredCheck{.ResponseMs = -nan, .Details = details}));
    EXPECT_EQ(HashOf(HostReport{.CpuPercent = nan}), HashOf(HostReport{.CpuPercent = nan}));

    // A UTC time and the unmarked time of the same reading are equal, so they hash alike.
    const EventReport utc{.AtUtc = *MarkedTime::Parse("2026-05-01T12:30:00Z"), .Id = 4};
    const EventReport unmarked{.AtUtc = *MarkedTime::Parse("2026-05-01T12:30:00"), .Id = 4};
    ASSERT_EQ(utc, unmarked);
    EXPECT_EQ(HashOf(utc), HashOf(unmarked));

    const StoredMonitor monitor{.MonitorId = 3, .Name = "Api", .LastBeat = LastBeat{.Ok = true, .Message = "ok"}};
    EXPECT_EQ(HashOf(monitor), HashOf(StoredMonitor(monitor)));
    const StoredReport report{.ReportId = 1,
                              .Report = HostReport{.Disks = SharedList<std::optional<DiskReport>>{DiskReport{}}}};
    EXPECT_EQ(HashOf(report), HashOf(StoredReport(report)));
    EXPECT_EQ(HashOf(StatusDay{.Date = 2026y / May / 1, .Checks = 2}),
              HashOf(StatusDay{.Date = 2026y / May / 1, .Checks = 2}));
}

TEST(RecordHashTest, RecordsServeAsKeysOfHashedSets) {
    const SharedList<CheckDetail> details{{"Status", "200"}};
    const SharedList<CheckDetail> sameDetails{{"Status", "200"}};
    const std::unordered_set<StoredCheck> checks{
        StoredCheck{.CheckId = 1, .Details = details},
        StoredCheck{.CheckId = 1, .Details = details},      // a copy
        StoredCheck{.CheckId = 1, .Details = sameDetails},  // another list
        StoredCheck{.CheckId = 2, .Details = details},
    };
    EXPECT_EQ(checks.size(), 3U);
    EXPECT_TRUE(checks.contains(StoredCheck{.CheckId = 2, .Details = details}));
    EXPECT_FALSE(checks.contains(StoredCheck{.CheckId = 3, .Details = details}));

    const std::unordered_set<OndrelFigure> figures{{3, 2, 1}, {3, 2, 1}, {3, 2, 0}};
    EXPECT_EQ(figures.size(), 2U);
    const std::unordered_set<ServiceReport> services{
        {"cron", "dead", false}, {"cron", "dead", false}, {"Cron", "dead", false}};
    EXPECT_EQ(services.size(), 2U);
}

}  // namespace
}  // namespace wrenhold::ondrel
