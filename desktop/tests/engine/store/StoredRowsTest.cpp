#include "engine/store/StoredCheck.h"
#include "engine/store/StoredMonitor.h"
#include "engine/store/StoredReport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono;
using monitor::HealthState;

const system_clock::time_point FirstSeen = sys_days{2026y / April / 2} + 8h;
const system_clock::time_point Checked = sys_days{2026y / May / 1} + 12h + 30min + 250ms;

// A monitor's row as the store reads would build it from one set of column values.
StoredMonitor MonitorRow() {
    return StoredMonitor{.MonitorId = 7,
                         .MonitorKey = "ondrel:shop|api",
                         .Project = "Shop",
                         .Name = "Api",
                         .Kind = OndrelKind::Url,
                         .Address = "https://shop.example/api",
                         .Group = "web",
                         .FirstSeenUtc = FirstSeen,
                         .LastCheckedUtc = Checked,
                         .LastState = HealthState::Warning,
                         .LastSummary = "Answered 200 in 2,140 ms",
                         .LastBeat = ondrel::LastBeat{
                             .AtUtc = Checked, .Ok = true, .From = "10.0.0.5", .Message = "ok"}};
}

StoredCheck CheckRow(SharedList<CheckDetail> details) {
    return StoredCheck{.CheckId = 123456789012,
                       .CheckedUtc = Checked,
                       .Location = "Berlin",
                       .State = HealthState::Ok,
                       .Up = true,
                       .ResponseMs = 212.5,
                       .DaysLeft = 30,
                       .Summary = "Answered 200",
                       .Error = std::nullopt,
                       .Details = std::move(details),
                       .Maintenance = std::nullopt};
}

TEST(StoredRowsTest, MonitorsBuiltFromTheSameColumnsAreEqual) {
    EXPECT_EQ(MonitorRow(), MonitorRow());
}

TEST(StoredRowsTest, MonitorsDifferInAnyMember) {
    const std::function<void(StoredMonitor&)> changes[] = {
        [](StoredMonitor& m) { m.MonitorId = 8; },
        [](StoredMonitor& m) { m.MonitorKey = "ondrel:shop|API"; },  // texts compare with their case
        [](StoredMonitor& m) { m.Project = "shop"; },
        [](StoredMonitor& m) { m.Name = "api"; },
        [](StoredMonitor& m) { m.Kind = OndrelKind::Host; },
        [](StoredMonitor& m) { m.Address = "https://shop.example/api/"; },
        [](StoredMonitor& m) { m.Group.reset(); },
        [](StoredMonitor& m) { m.Group = ""; },
        [](StoredMonitor& m) { m.FirstSeenUtc += 1s; },
        [](StoredMonitor& m) { m.LastCheckedUtc.reset(); },
        [](StoredMonitor& m) { *m.LastCheckedUtc += 1ms; },
        [](StoredMonitor& m) { m.LastState = HealthState::Critical; },
        [](StoredMonitor& m) { m.LastSummary.reset(); },
        [](StoredMonitor& m) { m.LastBeat.reset(); },
        [](StoredMonitor& m) { m.LastBeat->Ok = false; },
        [](StoredMonitor& m) { m.LastBeat->From.reset(); },
        [](StoredMonitor& m) { m.LastBeat->Message = "OK"; },
        [](StoredMonitor& m) { m.LastBeat->AtUtc -= 1ms; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        StoredMonitor changed = MonitorRow();
        changes[i](changed);
        EXPECT_NE(changed, MonitorRow()) << "change " << i;
    }
}

TEST(StoredRowsTest, AMonitorNeverCheckedHasNoCheckMembers) {
    const StoredMonitor fresh{.MonitorId = 1, .MonitorKey = "ondrel:shop|db", .Project = "Shop", .Name = "Db",
                              .Kind = OndrelKind::Port, .Address = "db:1433", .FirstSeenUtc = FirstSeen};
    EXPECT_FALSE(fresh.LastCheckedUtc);
    EXPECT_FALSE(fresh.LastState);
    EXPECT_FALSE(fresh.LastSummary);
    EXPECT_FALSE(fresh.LastBeat);
    EXPECT_FALSE(fresh.Group);
}

TEST(StoredRowsTest, ChecksCompareTheirDetailsByIdentity) {
    const SharedList<CheckDetail> details{{"Status", "200 OK"}, {"Server", std::nullopt}};
    EXPECT_EQ(CheckRow(details), CheckRow(details));
    // The same row read twice gives two lists of equal details, which are not the same list.
    EXPECT_NE(CheckRow(details), CheckRow(SharedList<CheckDetail>{{"Status", "200 OK"}, {"Server", std::nullopt}}));
}

TEST(StoredRowsTest, ACheckWithoutDetailsCarriesAnEmptyList) {
    const StoredCheck check{.CheckId = 1, .Summary = "Answered"};
    EXPECT_TRUE(check.Details.empty());
    EXPECT_EQ(check, (StoredCheck{.CheckId = 1, .Summary = "Answered"}));
}

TEST(StoredRowsTest, ChecksCompareResponseTimesNumerically) {
    const SharedList<CheckDetail> details{{"Status", "200 OK"}};
    StoredCheck a = CheckRow(details);
    StoredCheck b = CheckRow(details);
    a.ResponseMs = std::numeric_limits<double>::quiet_NaN();
    b.ResponseMs = -std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(a, b);
    a.ResponseMs = 0.0;
    b.ResponseMs = -0.0;
    EXPECT_EQ(a, b);
    b.ResponseMs.reset();
    EXPECT_NE(a, b);
    b.ResponseMs = 0.1;
    EXPECT_NE(a, b);
}

TEST(StoredRowsTest, ChecksDifferInAnyMember) {
    const SharedList<CheckDetail> details{{"Status", "200 OK"}};
    const std::function<void(StoredCheck&)> changes[] = {
        [](StoredCheck& c) { c.CheckId = 1; },
        [](StoredCheck& c) { c.CheckedUtc += 1ms; },
        [](StoredCheck& c) { c.Location.reset(); },
        [](StoredCheck& c) { c.State = HealthState::Failed; },
        [](StoredCheck& c) { c.Up = false; },
        [](StoredCheck& c) { c.DaysLeft.reset(); },
        [](StoredCheck& c) { c.Summary = "answered 200"; },
        [](StoredCheck& c) { c.Error = "Timed out."; },
        [](StoredCheck& c) { c.Maintenance = "Patch night"; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        StoredCheck changed = CheckRow(details);
        changes[i](changed);
        EXPECT_NE(changed, CheckRow(details)) << "change " << i;
    }
}

TEST(StoredRowsTest, ReportsCompareTheirHostReportByItsOwnEquality) {
    const HostReport report{.Host = "web-01",
                            .CpuPercent = std::numeric_limits<double>::quiet_NaN(),
                            .Disks = SharedList<std::optional<DiskReport>>{DiskReport{.Name = "/", .TotalMb = 10}}};
    const StoredReport stored{.ReportId = 9, .ReportedUtc = Checked, .From = "10.0.0.5", .Report = report};
    EXPECT_EQ(stored, (StoredReport{.ReportId = 9, .ReportedUtc = Checked, .From = "10.0.0.5", .Report = report}));

    StoredReport other = stored;
    other.Report.Disks = SharedList<std::optional<DiskReport>>{DiskReport{.Name = "/", .TotalMb = 10}};
    EXPECT_NE(other, stored);
    other = stored;
    other.From.reset();
    EXPECT_NE(other, stored);
    other = stored;
    other.ReportedUtc += 1ms;
    EXPECT_NE(other, stored);
}

}  // namespace
}  // namespace wrenhold::ondrel
