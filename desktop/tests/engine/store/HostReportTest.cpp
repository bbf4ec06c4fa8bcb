#include "engine/store/HostReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace wrenhold::ondrel {
namespace {

TEST(HostReportTest, DiskFreePercentIsRoundedToOnePlaceHalfToEven) {
    const struct {
        std::int64_t free;
        std::int64_t total;
        double percent;
    } cases[] = {
        {1, 3, 33.3}, {2, 3, 66.7}, {1, 400, 0.2}, {3, 400, 0.8}, {5, 400, 1.2},
        {150, 100, 150},   // not clamped
        {-5, 100, -5},     // nor below
        {7, 0, 100},       // a drive of no size
        {7, -1, 100},
        {0, 512, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ((DiskReport{.TotalMb = c.total, .FreeMb = c.free}.FreePercent()), c.percent)
            << c.free << " of " << c.total;
    }
}

TEST(HostReportTest, MemoryPercentIsRoundedLikeDisks) {
    const struct {
        std::int64_t used;
        std::int64_t total;
        double percent;
    } cases[] = {
        {1, 3, 33.3}, {2, 3, 66.7}, {1, 400, 0.2}, {3, 400, 0.8},
        {8192, 16384, 50}, {20, 10, 200}, {5, 0, 0}, {5, -8, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ((HostReport{.MemoryUsedMb = c.used, .MemoryTotalMb = c.total}.MemoryPercent()), c.percent)
            << c.used << " of " << c.total;
    }
}

TEST(HostReportTest, PercentagesBeyondTenToTheSixteenAreNotRounded) {
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    EXPECT_DOUBLE_EQ((DiskReport{.TotalMb = 1, .FreeMb = huge}.FreePercent()), static_cast<double>(huge) * 100.0);
}

TEST(HostReportTest, LeastDiskFreePercentIsTheLowestOfTheDrivesPresent) {
    HostReport report;
    EXPECT_FALSE(report.LeastDiskFreePercent());
    report.Disks = SharedList<std::optional<DiskReport>>{};
    EXPECT_FALSE(report.LeastDiskFreePercent());
    report.Disks = SharedList<std::optional<DiskReport>>{std::nullopt};
    EXPECT_FALSE(report.LeastDiskFreePercent());
    report.Disks = SharedList<std::optional<DiskReport>>{DiskReport{.Name = "C:", .TotalMb = 100, .FreeMb = 25},
                                                         std::nullopt,
                                                         DiskReport{.Name = "D:", .TotalMb = 1000, .FreeMb = 100}};
    EXPECT_EQ(report.LeastDiskFreePercent(), 10.0);
}

TEST(HostReportTest, EqualityComparesListsByIdentityAndDoublesNumerically) {
    const HostReport report{.Host = "web-01",
                            .OndrelSeconds = std::numeric_limits<double>::quiet_NaN(),
                            .CpuPercent = 0.0,
                            .MemoryUsedMb = 1,
                            .MemoryTotalMb = 2,
                            .Disks = SharedList<std::optional<DiskReport>>{DiskReport{.Name = "C:", .TotalMb = 1}}};
    HostReport copy = report;
    EXPECT_EQ(copy, report);  // the same list object, and NaN equals NaN

    copy.CpuPercent = -0.0;
    EXPECT_EQ(copy, report);

    copy.Disks = SharedList<std::optional<DiskReport>>{DiskReport{.Name = "C:", .TotalMb = 1}};
    EXPECT_NE(copy, report);  // an equal list, but another object

    copy = report;
    copy.Host = "WEB-01";
    EXPECT_NE(copy, report);

    copy = report;
    copy.Host.reset();
    EXPECT_NE(copy, report);

    HostReport noDisks = report;
    noDisks.Disks.reset();
    EXPECT_NE(noDisks, report);
    EXPECT_EQ(noDisks, noDisks);
}

TEST(HostReportTest, ComputedMembersTakeNoPartInEquality) {
    // Reports that differ only in what is computed from equal members cannot differ; records that
    // differ in a member do, whatever their computed figures.
    EXPECT_NE((HostReport{.MemoryUsedMb = 1, .MemoryTotalMb = 2}), (HostReport{.MemoryUsedMb = 2, .MemoryTotalMb = 4}));
    EXPECT_NE((DiskReport{.TotalMb = 2, .FreeMb = 1}), (DiskReport{.TotalMb = 4, .FreeMb = 2}));
}

}  // namespace
}  // namespace wrenhold::ondrel
