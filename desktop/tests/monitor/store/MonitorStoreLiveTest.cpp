#include "monitor/store/MonitorStore.h"

#include "core/runtime/Runtime.h"
#include "support/LiveSqlFixture.h"
#include "sql/SqlParameter.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The store's T-SQL against a real SQL Server, named by an ODBC connection string in
// WRENHOLD_TEST_SQLSERVER. Each test works in a database of its own, which it drops at the end.
namespace wrenhold::monitor::testing {
namespace {

using alerts::AlertState;
using Clock = std::chrono::system_clock;

Clock::time_point At(int hour, int minute, int millisecond = 0) {
    using namespace std::chrono;
    return sys_days{2026y / December / 17} + hours{hour} + minutes{minute} + milliseconds{millisecond};
}

sql::SqlParameter Time(std::optional<Clock::time_point> utc) {
    if (!utc) return sql::SqlParameter::DateTime2(std::nullopt);
    return sql::SqlParameter::DateTime2(std::chrono::floor<sql::SqlTicks>(*utc));
}

class MonitorStoreLiveTest : public LiveSqlFixture {
protected:
    StoreStatus Ensure() { return runtime_.RunSync(Store().EnsureAsync({})); }
    MonitorStore Store() { return MonitorStore(*sql_, target_); }
};

TEST_F(MonitorStoreLiveTest, AFreshDatabaseGetsTheWholeSchemaOnceAndItsAlertsReadBack) {
    Execute("master", fmt::format("CREATE DATABASE [{}];", target_.Database));

    EXPECT_EQ(Ensure(), (StoreStatus{.Version = 4, .Created = true, .Upgraded = false}));
    EXPECT_EQ(Ensure(), (StoreStatus{.Version = 4, .Created = false, .Upgraded = false}));

    const std::vector<std::string> names = Values(R"sql(SELECT o.name FROM sys.objects AS o
WHERE o.schema_id = SCHEMA_ID(N'wrenhold') AND o.type IN ('U', 'PK', 'UQ', 'F')
UNION ALL
SELECT i.name + CASE WHEN i.type = 1 THEN ' clustered' ELSE '' END FROM sys.indexes AS i
JOIN sys.tables AS t ON t.object_id = i.object_id
WHERE t.schema_id = SCHEMA_ID(N'wrenhold') AND i.name IS NOT NULL;)sql");
    const std::multiset<std::string> expected{
        // tables
        "StoreVersion", "MonitoredServer", "HealthCheck", "HealthArea", "Metric", "Alert", "QueryText", "QueryStat",
        "Inventory",
        // keys, as constraints
        "PK_MonitoredServer", "UQ_MonitoredServer_Key", "PK_HealthCheck", "FK_HealthCheck_Server", "PK_HealthArea",
        "FK_HealthArea_Check", "PK_Metric", "FK_Metric_Check", "PK_Alert", "PK_QueryText", "PK_QueryStat",
        "FK_QueryStat_Check", "PK_Inventory",
        // every index, the keys' among them, marked when clustered
        "PK_MonitoredServer clustered", "UQ_MonitoredServer_Key", "PK_HealthCheck clustered",
        "IX_HealthCheck_Server_Time", "IX_HealthCheck_Time", "PK_HealthArea clustered", "PK_Metric clustered",
        "PK_Alert", "CX_Alert_Fired clustered", "IX_Alert_Open", "PK_QueryText clustered", "PK_QueryStat clustered",
        "IX_QueryStat_Hash", "PK_Inventory clustered"};
    EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()), expected);
    EXPECT_EQ(Values("SELECT CAST([Version] AS nvarchar(10)) FROM wrenhold.StoreVersion;"),
              std::vector<std::string>{"4"});

    const AlertState open{.Key = "6f9619ff-8b86-d011-b42d-00c04fc964ff",
                          .ServerKey = "sql01|Sales",
                          .ServerName = "Sales database",
                          .Server = "sql01.example.test",
                          .Database = "Sales",
                          .Rule = alerts::AlertRule::Down,
                          .State = HealthState::Critical,
                          .WorstState = HealthState::Failed,
                          .Message = "Down: no answer in 10 s.",
                          .FiredUtc = At(5, 0, 125),
                          .UpdatedUtc = At(5, 10),
                          .LastSentUtc = At(5, 5),
                          .ResolvedUtc = std::nullopt};
    const AlertState resolved{.Key = "7c9e6679-7425-40de-944b-e07fc1f90ae7",
                              .ServerKey = "web|shop",
                              .ServerName = "Shop",
                              .Server = "shop.example.test",
                              .Database = "",
                              .Rule = alerts::AlertRule::Slow,
                              .State = HealthState::Ok,
                              .WorstState = HealthState::Warning,
                              .Message = "Slow.",
                              .FiredUtc = At(4, 0),
                              .UpdatedUtc = At(4, 30),
                              .LastSentUtc = At(4, 1),
                              .ResolvedUtc = At(4, 30, 999)};
    for (const AlertState& alert : {open, resolved}) {
        Execute(target_.Database,
                "INSERT INTO wrenhold.Alert (AlertKey, ServerKey, [Server], [Database], [Name], [Rule], [State], "
                "WorstState, Message, FiredUtc, UpdatedUtc, LastSentUtc, ResolvedUtc) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                {sql::SqlParameter::NVarChar(alert.Key, 36), sql::SqlParameter::NVarChar(alert.ServerKey, 400),
                 sql::SqlParameter::NVarChar(alert.Server, 256), sql::SqlParameter::NVarChar(alert.Database, 128),
                 sql::SqlParameter::NVarChar(alert.ServerName, 256),
                 sql::SqlParameter::TinyInt(static_cast<std::uint8_t>(alert.Rule)),
                 sql::SqlParameter::TinyInt(static_cast<std::uint8_t>(alert.State)),
                 sql::SqlParameter::TinyInt(static_cast<std::uint8_t>(alert.WorstState)),
                 sql::SqlParameter::NVarChar(alert.Message, 2000), Time(alert.FiredUtc), Time(alert.UpdatedUtc),
                 Time(alert.LastSentUtc), Time(alert.ResolvedUtc)});
    }

    const MonitorStore store = Store();
    EXPECT_EQ(runtime_.RunSync(store.OpenAlertsAsync({})), std::vector<AlertState>{open});
    EXPECT_EQ(runtime_.RunSync(store.AlertsAsync(At(0, 0), 10, {})), (std::vector<AlertState>{open, resolved}));
    EXPECT_EQ(runtime_.RunSync(store.AlertsAsync(At(0, 0), 0, {})), std::vector<AlertState>{open});
    // From a time after both fired: only the open one.
    EXPECT_EQ(runtime_.RunSync(store.AlertsAsync(At(23, 0), 10, {})), std::vector<AlertState>{open});
}

TEST_F(MonitorStoreLiveTest, AMissingDatabaseIsMadeFromMaster) {
    EXPECT_EQ(Ensure(), (StoreStatus{.Version = 4, .Created = true, .Upgraded = false}));

    EXPECT_EQ(Values("SELECT DB_NAME();"), std::vector<std::string>{target_.Database});
}

}  // namespace
}  // namespace wrenhold::monitor::testing
