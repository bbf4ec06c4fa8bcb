#include "engine/store/OndrelStore.h"

#include "core/runtime/Runtime.h"
#include "engine/store/HostReportJsonContext.h"
#include "engine/store/OndrelStoreTesting.h"
#include "engine/store/StoreValues.h"
#include "support/LiveSqlFixture.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// The product's T-SQL against a real SQL Server, named by an ODBC connection string in
// WRENHOLD_TEST_SQLSERVER. Each test works in a database of its own, which it drops at the end.
namespace wrenhold::ondrel::testing {
namespace {

using namespace std::chrono;
using monitor::HealthState;
using monitor::StoreStatus;
using Clock = system_clock;

Clock::time_point At(int day, int hour, int minute, int second = 0, int millisecond = 0) {
    return sys_days{2026y / December / day} + hours{hour} + minutes{minute} + seconds{second} +
           milliseconds{millisecond};
}

// The product's objects in the schema: tables, keys as constraints, and every index, marked when
// clustered; the base store's objects are left out by their names.
constexpr std::string_view ProductObjects = R"sql(SELECT o.name FROM sys.objects AS o
WHERE o.schema_id = SCHEMA_ID(N'wrenhold') AND o.type IN ('U', 'PK', 'UQ', 'F') AND o.name LIKE N'%Ondrel%'
UNION ALL
SELECT i.name + CASE WHEN i.type = 1 THEN ' clustered' ELSE '' END FROM sys.indexes AS i
JOIN sys.tables AS t ON t.object_id = i.object_id
WHERE t.schema_id = SCHEMA_ID(N'wrenhold') AND i.name LIKE N'%Ondrel%'
UNION ALL
SELECT t.name + '.' + c.name FROM sys.columns AS c
JOIN sys.tables AS t ON t.object_id = c.object_id
WHERE t.schema_id = SCHEMA_ID(N'wrenhold') AND t.name LIKE N'Ondrel%'
    AND c.name IN (N'LastBeatUtc', N'LastBeatOk', N'LastBeatFrom', N'LastBeatMessage', N'Maintenance');)sql";

const std::multiset<std::string> EveryProductObject{
    // tables
    "OndrelVersion", "OndrelMonitor", "OndrelCheck", "OndrelHostReport", "OndrelMaintenance", "OndrelIncident",
    "OndrelIncidentUpdate",
    // keys, as constraints
    "PK_OndrelMonitor", "UQ_OndrelMonitor_Key", "PK_OndrelCheck", "FK_OndrelCheck_Monitor", "PK_OndrelHostReport",
    "FK_OndrelHostReport_Monitor", "PK_OndrelMaintenance", "PK_OndrelIncident", "PK_OndrelIncidentUpdate",
    "FK_OndrelIncidentUpdate_Incident",
    // every index, the keys' among them
    "PK_OndrelMonitor clustered", "UQ_OndrelMonitor_Key", "PK_OndrelCheck clustered", "IX_OndrelCheck_Monitor_Time",
    "IX_OndrelCheck_Time", "PK_OndrelHostReport clustered", "IX_OndrelHostReport_Monitor_Time",
    "IX_OndrelHostReport_Time", "PK_OndrelMaintenance clustered", "IX_OndrelMaintenance_Project_End",
    "PK_OndrelIncident clustered", "IX_OndrelIncident_Project", "PK_OndrelIncidentUpdate clustered",
    "IX_OndrelIncidentUpdate_Incident",
    // the columns of later steps
    "OndrelMonitor.LastBeatUtc", "OndrelMonitor.LastBeatOk", "OndrelMonitor.LastBeatFrom",
    "OndrelMonitor.LastBeatMessage", "OndrelCheck.Maintenance"};

class OndrelStoreLiveTest : public monitor::testing::LiveSqlFixture {
protected:
    void SetUp() override {
        LiveSqlFixture::SetUp();
        if (IsSkipped()) return;
        store_.emplace(*sql_, target_);
    }

    using LiveSqlFixture::Execute;
    void Execute(std::string text, std::vector<sql::SqlParameter> parameters = {}) {
        Execute(target_.Database, std::move(text), std::move(parameters));
    }
    std::multiset<std::string> Strings(std::string_view text) {
        const std::vector<std::string> values = Values(std::string(text));
        return {values.begin(), values.end()};
    }
    StoreStatus Ensure() { return runtime_.RunSync(store_->EnsureAsync({})); }

    // A monitor row as the collector writes it.
    void AddMonitor(const StoredMonitor& m) {
        const std::optional<LastBeat>& beat = m.LastBeat;
        Execute("INSERT INTO wrenhold.OndrelMonitor (MonitorKey, Project, [Name], Kind, Address, [Group], FirstSeenUtc, "
                "LastCheckedUtc, LastState, LastSummary, LastBeatUtc, LastBeatOk, LastBeatFrom, LastBeatMessage) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                {StoreValues::Key(m.MonitorKey), StoreValues::Name(m.Project), StoreValues::Name(m.Name),
                 StoreValues::State(static_cast<std::uint8_t>(m.Kind)), StoreValues::Text(m.Address, 2000),
                 StoreValues::Name(m.Group), StoreValues::Time(m.FirstSeenUtc), StoreValues::Time(m.LastCheckedUtc),
                 sql::SqlParameter::TinyInt(m.LastState ? std::optional<std::uint8_t>(
                                                              static_cast<std::uint8_t>(*m.LastState))
                                                        : std::nullopt),
                 StoreValues::Text(m.LastSummary, 2000),
                 StoreValues::Time(beat ? std::optional<Clock::time_point>(beat->AtUtc) : std::nullopt),
                 sql::SqlParameter::Bit(beat ? std::optional<bool>(beat->Ok) : std::nullopt),
                 StoreValues::Text(beat ? beat->From : std::nullopt, 128),
                 StoreValues::Text(beat ? beat->Message : std::nullopt, 500)});
    }
    // A check row of the monitor with the key.
    void AddCheck(const std::string& key, Clock::time_point at, HealthState state, bool up,
                  std::optional<std::string> maintenance = std::nullopt, std::optional<std::string> details = std::nullopt,
                  std::optional<std::string> location = std::nullopt) {
        Execute("INSERT INTO wrenhold.OndrelCheck (MonitorId, CheckedUtc, Location, [State], Up, ResponseMs, DaysLeft, "
                "Summary, Error, Details, Maintenance) "
                "SELECT MonitorId, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? FROM wrenhold.OndrelMonitor WHERE MonitorKey = ?;",
                {StoreValues::Time(at), StoreValues::Text(location, 128),
                 StoreValues::State(static_cast<std::uint8_t>(state)), sql::SqlParameter::Bit(up),
                 sql::SqlParameter::Float(up ? std::optional<double>(41.25) : std::nullopt),
                 sql::SqlParameter::Int(up ? std::optional<std::int32_t>(30) : std::nullopt),
                 StoreValues::Text(up ? "Up" : "Down", 2000),
                 StoreValues::Text(up ? std::nullopt : std::optional<std::string_view>("No answer."), 2000),
                 sql::SqlParameter::NVarChar(details, 0), StoreValues::Name(maintenance), StoreValues::Key(key)});
    }
    void AddReport(const std::string& key, Clock::time_point at, std::optional<std::string> from, std::string json) {
        Execute("INSERT INTO wrenhold.OndrelHostReport (MonitorId, ReportedUtc, [From], CpuPercent, MemoryPercent, "
                "DiskFreePercent, OndrelSeconds, Report) "
                "SELECT MonitorId, ?, ?, ?, ?, NULL, ?, ? FROM wrenhold.OndrelMonitor WHERE MonitorKey = ?;",
                {StoreValues::Time(at), StoreValues::Text(from, 128), sql::SqlParameter::Float(12.5),
                 sql::SqlParameter::Float(25.0), sql::SqlParameter::Float(3600.0), sql::SqlParameter::NVarChar(std::move(json), 0),
                 StoreValues::Key(key)});
    }

    std::optional<OndrelStore> store_;
};

TEST_F(OndrelStoreLiveTest, AMissingDatabaseGetsEveryTableOnceThenOnlyItsVersionRow) {
    EXPECT_EQ(Ensure(), (StoreStatus{.Version = 5, .Created = true, .Upgraded = false}));
    EXPECT_EQ(Ensure(), (StoreStatus{.Version = 5, .Created = false, .Upgraded = false}));

    EXPECT_EQ(Strings(ProductObjects), EveryProductObject);
    EXPECT_EQ(Strings("SELECT CAST([Version] AS nvarchar(10)) FROM wrenhold.OndrelVersion;"),
              std::multiset<std::string>{"5"});
}

TEST_F(OndrelStoreLiveTest, AStoreAtVersion3GetsSteps4And5) {
    Ensure();
    Execute(R"sql(SET NOCOUNT ON;
DROP TABLE wrenhold.OndrelIncidentUpdate;
DROP TABLE wrenhold.OndrelIncident;
DROP TABLE wrenhold.OndrelMaintenance;
ALTER TABLE wrenhold.OndrelCheck DROP COLUMN Maintenance;
UPDATE wrenhold.OndrelVersion SET [Version] = 3;)sql");

    EXPECT_EQ(Ensure(), (StoreStatus{.Version = 5, .Created = false, .Upgraded = true}));

    EXPECT_EQ(Strings(ProductObjects), EveryProductObject);
}

TEST_F(OndrelStoreLiveTest, AStoreOfANewerProgramIsLeftAsItIs) {
    Ensure();
    Execute("UPDATE wrenhold.OndrelVersion SET [Version] = 6;");

    const std::optional<OndrelException> failure = OndrelFailure([&] { Ensure(); });

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->what(), fmt::format("The history store in {} was made by a newer Wrenhold (version 6). Update "
                                           "Wrenhold to use it.",
                                           target_.Database));
    EXPECT_EQ(Strings("SELECT CAST([Version] AS nvarchar(10)) FROM wrenhold.OndrelVersion;"),
              std::multiset<std::string>{"6"});
}

TEST_F(OndrelStoreLiveTest, AReadBeforeTheTablesAreMadeSaysSo) {
    Execute("master", fmt::format("CREATE DATABASE [{}];", target_.Database));

    const std::optional<OndrelException> failure =
        OndrelFailure([&] { runtime_.RunSync(store_->MonitorsAsync(std::nullopt, {})); });

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->what(), fmt::format("The history store in {} has not been made yet.", target_.Database));
    EXPECT_EQ(InnerNumber(*failure), 208);
}

TEST_F(OndrelStoreLiveTest, EveryReadGivesBackTheRowsWrittenHere) {
    Ensure();
    const StoredMonitor web{.MonitorId = 1,
                            .MonitorKey = "shop/web",
                            .Project = "Shop",
                            .Name = "Web",
                            .Kind = OndrelKind::Url,
                            .Address = "https://shop.test/",
                            .Group = "Front",
                            .FirstSeenUtc = At(1, 8, 0, 5),
                            .LastCheckedUtc = At(16, 23, 59, 59, 250),
                            .LastState = HealthState::Warning,
                            .LastSummary = "Slow",
                            .LastBeat = LastBeat{.AtUtc = At(16, 23, 0, 0, 125), .Ok = true, .From = "agent", .Message = {}}};
    const StoredMonitor mail{.MonitorId = 2,
                             .MonitorKey = "shop/mail",
                             .Project = "Shop",
                             .Name = "Mail",
                             .Kind = OndrelKind::Ping,
                             .Address = "mail.shop.test",
                             .Group = std::nullopt,
                             .FirstSeenUtc = At(1, 9, 0),
                             .LastCheckedUtc = std::nullopt,
                             .LastState = std::nullopt,
                             .LastSummary = std::nullopt,
                             .LastBeat = std::nullopt};
    const StoredMonitor other{.MonitorId = 3,
                              .MonitorKey = "other/api",
                              .Project = "Other",
                              .Name = "Api",
                              .Kind = OndrelKind::Url,
                              .Address = "https://api.test/",
                              .Group = "Back",
                              .FirstSeenUtc = At(2, 0, 0),
                              .LastCheckedUtc = std::nullopt,
                              .LastState = std::nullopt,
                              .LastSummary = std::nullopt,
                              .LastBeat = std::nullopt};
    for (const StoredMonitor& m : {web, mail, other}) AddMonitor(m);
    // A heartbeat stored without its result reads as not ok.
    Execute("UPDATE wrenhold.OndrelMonitor SET LastBeatUtc = ?, LastBeatOk = NULL WHERE MonitorKey = ?;",
            {StoreValues::Time(At(3, 4, 5)), StoreValues::Key("other/api")});

    const Clock::time_point from = At(15, 0, 0);
    const Clock::time_point to = At(17, 0, 0);
    AddCheck("shop/web", At(14, 23, 59, 59, 999), HealthState::Ok, true);  // before the range
    AddCheck("shop/web", from, HealthState::Ok, true, std::nullopt, "null", "Oslo");
    AddCheck("shop/web", At(15, 23, 59, 59), HealthState::Critical, false);
    AddCheck("shop/web", At(16, 0, 0, 1), HealthState::Ok, true, std::nullopt,
             R"([{"name":"Status","value":"200 OK"}])");
    AddCheck("shop/web", At(16, 1, 0), HealthState::Failed, false);
    AddCheck("shop/web", At(16, 2, 0), HealthState::NotAvailable, false);
    AddCheck("shop/web", At(16, 3, 0), HealthState::Warning, true, "Patch night");
    AddCheck("shop/web", to, HealthState::Ok, true);  // at the end: outside
    AddCheck("shop/mail", At(16, 5, 0, 0, 500), HealthState::Ok, true);
    AddCheck("other/api", At(16, 5, 0), HealthState::Ok, true);

    const std::vector<StoredMonitor> all = runtime_.RunSync(store_->MonitorsAsync(std::nullopt, {}));
    // By project, then group with the ungrouped first, then name.
    EXPECT_EQ(all, (std::vector<StoredMonitor>{
                       {.MonitorId = 3,
                        .MonitorKey = "other/api",
                        .Project = "Other",
                        .Name = "Api",
                        .Kind = OndrelKind::Url,
                        .Address = "https://api.test/",
                        .Group = "Back",
                        .FirstSeenUtc = At(2, 0, 0),
                        .LastCheckedUtc = std::nullopt,
                        .LastState = std::nullopt,
                        .LastSummary = std::nullopt,
                        .LastBeat = LastBeat{.AtUtc = At(3, 4, 5), .Ok = false, .From = {}, .Message = {}}},
                       mail, web}));
    EXPECT_EQ(runtime_.RunSync(store_->MonitorsAsync("Shop", {})), (std::vector<StoredMonitor>{mail, web}));

    const std::vector<StoredCheck> history = runtime_.RunSync(store_->HistoryAsync("shop/web", from, to, 100, {}));
    std::vector<Clock::time_point> times;
    for (const StoredCheck& check : history) times.push_back(check.CheckedUtc);
    EXPECT_EQ(times, (std::vector<Clock::time_point>{At(16, 3, 0), At(16, 2, 0), At(16, 1, 0), At(16, 0, 0, 1),
                                                     At(15, 23, 59, 59), from}));
    ASSERT_EQ(history.size(), 6U);
    EXPECT_EQ(history[0].Maintenance, "Patch night");
    EXPECT_EQ(history[0].State, HealthState::Warning);
    EXPECT_EQ(history[3].Details.size(), 1U);
    EXPECT_EQ(history[3].ResponseMs, 41.25);
    EXPECT_EQ(history[3].DaysLeft, 30);
    EXPECT_EQ(history[4].Error, "No answer.");
    EXPECT_TRUE(history[5].Details.empty());
    EXPECT_EQ(history[5].Location, "Oslo");

    const std::vector<StoredCheck> newest = runtime_.RunSync(store_->HistoryAsync("shop/web", from, to, 0, {}));
    ASSERT_EQ(newest.size(), 1U);
    EXPECT_EQ(newest[0].CheckedUtc, At(16, 3, 0));
    EXPECT_TRUE(runtime_.RunSync(store_->HistoryAsync("shop/none", from, to, 10, {})).empty());

    // Counted: the Ok check at `from`, the Critical one and the Ok one after midnight.
    EXPECT_EQ(runtime_.RunSync(store_->OndrelAsync("shop/web", from, to, {})),
              (OndrelFigure{.Checks = 3, .Up = 2, .Down = 1}));
    EXPECT_EQ(runtime_.RunSync(store_->OndrelAsync("shop/none", from, to, {})), OndrelFigure{});

    const std::unordered_map<std::string, std::vector<StatusDay>> days =
        runtime_.RunSync(store_->DailyAsync("Shop", from, to, {}));
    const std::unordered_map<std::string, std::vector<StatusDay>> expectedDays{
        {"shop/web",
         {{.Date = 2026y / December / 15, .Checks = 2, .Up = 1}, {.Date = 2026y / December / 16, .Checks = 1, .Up = 1}}},
        {"shop/mail", {{.Date = 2026y / December / 16, .Checks = 1, .Up = 1}}},
    };
    EXPECT_EQ(days, expectedDays);

    const HostReport report{.Host = "web-1", .Os = "Debian 12", .Agent = "1.0", .OndrelSeconds = 3600,
                            .CpuPercent = 12.5, .MemoryUsedMb = 512, .MemoryTotalMb = 2048};
    AddReport("shop/web", At(16, 9, 0, 0, 5), "10.0.0.5", HostReportJsonContext::WriteHostReport(report));
    AddReport("shop/web", At(16, 8, 0), std::nullopt, "null");
    const std::vector<StoredReport> reports = runtime_.RunSync(store_->ReportsAsync("shop/web", from, to, 10, {}));
    ASSERT_EQ(reports.size(), 2U);
    EXPECT_EQ(reports[0], (StoredReport{.ReportId = 1, .ReportedUtc = At(16, 9, 0, 0, 5), .From = "10.0.0.5",
                                        .Report = report}));
    EXPECT_EQ(reports[1].From, std::nullopt);
    EXPECT_EQ(reports[1].Report.Host, "");
}

TEST_F(OndrelStoreLiveTest, ALongProjectNameFindsTheRowsStoredUnderItsFirst256Characters) {
    Ensure();
    const std::string project(300, 'p');
    AddMonitor({.MonitorId = 1,
                .MonitorKey = "long/web",
                .Project = project,
                .Name = "Web",
                .Kind = OndrelKind::Url,
                .Address = "https://long.test/",
                .Group = std::nullopt,
                .FirstSeenUtc = At(1, 0, 0),
                .LastCheckedUtc = std::nullopt,
                .LastState = std::nullopt,
                .LastSummary = std::nullopt,
                .LastBeat = std::nullopt});

    const std::vector<StoredMonitor> monitors = runtime_.RunSync(store_->MonitorsAsync(project, {}));

    ASSERT_EQ(monitors.size(), 1U);
    EXPECT_EQ(monitors[0].Project, project.substr(0, 256));
}

}  // namespace
}  // namespace wrenhold::ondrel::testing
