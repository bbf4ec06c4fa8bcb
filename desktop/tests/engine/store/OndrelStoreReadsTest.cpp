#include "engine/store/OndrelStore.h"

#include "core/json/JsonReadError.h"
#include "core/runtime/OperationCanceledException.h"
#include "engine/store/HostReportJsonContext.h"
#include "engine/store/OndrelSql.h"
#include "engine/store/OndrelStoreTesting.h"
#include "monitor/SqlErrors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace wrenhold::ondrel::testing {
namespace {

using namespace std::chrono;
using Cell = sql::SqlReader::Cell;
using monitor::HealthState;

sys_time<milliseconds> At(int day, int hour, int minute, int second = 0, int millisecond = 0) {
    return sys_days{2026y / December / day} + hours{hour} + minutes{minute} + seconds{second} +
           milliseconds{millisecond};
}
Cell Time(system_clock::time_point utc) { return floor<sql::SqlTicks>(utc); }
Cell Text(std::string text) { return text; }
Cell Int(std::int64_t value) { return value; }
const Cell Null{};

const std::vector<std::string> MonitorColumns{
    "MonitorId",      "MonitorKey", "Project",     "Name",        "Kind",       "Address",      "Group",          "FirstSeenUtc",
    "LastCheckedUtc", "LastState",  "LastSummary", "LastBeatUtc", "LastBeatOk", "LastBeatFrom", "LastBeatMessage"};
const std::vector<std::string> CheckColumns{"CheckId", "CheckedUtc", "Location", "State",   "Up",         "ResponseMs",
                                            "DaysLeft", "Summary",   "Error",    "Details", "Maintenance"};

class OndrelStoreReadsTest : public OndrelStoreFixture {
protected:
    const system_clock::time_point from_ = At(1, 0, 0);
    const system_clock::time_point to_ = At(17, 0, 0);

    // The one statement of a read: on its own connection, outside a transaction, with the time limit.
    SqlCall OnlyStatement() const {
        const std::vector<SqlCall> statements = sql_.Statements();
        EXPECT_EQ(statements.size(), 1U);
        EXPECT_EQ(sql_.Count(SqlCall::Kind::Open), 1U);
        EXPECT_EQ(sql_.Count(SqlCall::Kind::Begin), 0U);
        EXPECT_EQ(sql_.OpenConnections(), 0);
        if (statements.empty()) return {};
        EXPECT_FALSE(statements[0].InTransaction);
        EXPECT_EQ(statements[0].Timeout, seconds(120));
        return statements[0];
    }

    static void ExpectText(const sql::SqlParameter& parameter, std::size_t width, const std::optional<std::string>& value) {
        EXPECT_EQ(parameter.Type(), sql::SqlType::NVarChar);
        EXPECT_EQ(parameter.Length(), width);
        if (value) {
            EXPECT_EQ(std::get<std::string>(parameter.Get()), *value);
        } else {
            EXPECT_TRUE(parameter.IsNull());
        }
    }
    static void ExpectTime(const sql::SqlParameter& parameter, system_clock::time_point utc) {
        EXPECT_EQ(parameter.Type(), sql::SqlType::DateTime2);
        EXPECT_EQ(std::get<sql::SqlDateTime>(parameter.Get()), floor<sql::SqlTicks>(utc));
    }
    static void ExpectInt(const sql::SqlParameter& parameter, sql::SqlType type, std::int64_t value) {
        EXPECT_EQ(parameter.Type(), type);
        EXPECT_EQ(std::get<std::int64_t>(parameter.Get()), value);
    }

    std::vector<StoredCheck> History(std::int32_t most = 50) {
        return Run(store_.HistoryAsync("shop/web", from_, to_, most, {}));
    }
    std::vector<StoredReport> Reports(std::int32_t most = 50) {
        return Run(store_.ReportsAsync("shop/host", from_, to_, most, {}));
    }
};

TEST_F(OndrelStoreReadsTest, MonitorsReadEveryColumnOfTheirRows) {
    sql_.Answer("FROM wrenhold.OndrelMonitor",
                Rows(MonitorColumns,
                     {
                         {Int(1), Text("shop/web"), Text("Shop"), Text("Web"), Int(0), Text("https://shop.test/"),
                          Text("Front"), Time(At(2, 8, 0, 5)), Time(At(16, 23, 59, 59, 250)), Int(1),
                          Text("Slow answer"), Time(At(16, 23, 0, 0, 125)), Int(1), Text("agent-1"), Text("fine")},
                         // Never checked, never a heartbeat; a kind and state of a newer collector.
                         {Int(2), Text("shop/new"), Text("Shop"), Text("New"), Int(200), Text("host"), Null,
                          Time(At(3, 0, 0)), Null, Null, Null, Null, Int(1), Text("agent-2"), Text("ignored")},
                         // A heartbeat whose result was not stored, and a state beyond the known ones.
                         {Int(3), Text("shop/beat"), Text("Shop"), Text("Beat"), Int(9), Text("beat"), Null,
                          Time(At(3, 0, 0)), Time(At(4, 1, 2)), Int(9), Null, Time(At(4, 1, 2)), Null, Null, Null},
                     }));

    const std::vector<StoredMonitor> monitors = Run(store_.MonitorsAsync("Shop", {}));

    const SqlCall statement = OnlyStatement();
    EXPECT_EQ(statement.Text, OndrelSql::Monitors);
    ASSERT_EQ(statement.Parameters.size(), 1U);
    ExpectText(statement.Parameters[0], 256, "Shop");

    ASSERT_EQ(monitors.size(), 3U);
    EXPECT_EQ(monitors[0], (StoredMonitor{.MonitorId = 1,
                                          .MonitorKey = "shop/web",
                                          .Project = "Shop",
                                          .Name = "Web",
                                          .Kind = OndrelKind::Url,
                                          .Address = "https://shop.test/",
                                          .Group = "Front",
                                          .FirstSeenUtc = At(2, 8, 0, 5),
                                          .LastCheckedUtc = At(16, 23, 59, 59, 250),
                                          .LastState = HealthState::Warning,
                                          .LastSummary = "Slow answer",
                                          .LastBeat = LastBeat{.AtUtc = At(16, 23, 0, 0, 125),
                                                               .Ok = true,
                                                               .From = "agent-1",
                                                               .Message = "fine"}}));
    EXPECT_EQ(monitors[1], (StoredMonitor{.MonitorId = 2,
                                          .MonitorKey = "shop/new",
                                          .Project = "Shop",
                                          .Name = "New",
                                          .Kind = static_cast<OndrelKind>(200),
                                          .Address = "host",
                                          .Group = std::nullopt,
                                          .FirstSeenUtc = At(3, 0, 0),
                                          .LastCheckedUtc = std::nullopt,
                                          .LastState = std::nullopt,
                                          .LastSummary = std::nullopt,
                                          .LastBeat = std::nullopt}));
    ASSERT_TRUE(monitors[2].LastBeat);
    EXPECT_EQ(*monitors[2].LastBeat, (LastBeat{.AtUtc = At(4, 1, 2), .Ok = false, .From = {}, .Message = {}}));
    EXPECT_EQ(monitors[2].LastState, static_cast<HealthState>(9));
}

TEST_F(OndrelStoreReadsTest, MonitorsOfEveryProjectSendNoProject) {
    EXPECT_TRUE(Run(store_.MonitorsAsync(std::nullopt, {})).empty());

    const SqlCall statement = OnlyStatement();
    ASSERT_EQ(statement.Parameters.size(), 1U);
    ExpectText(statement.Parameters[0], 256, std::nullopt);
}

TEST_F(OndrelStoreReadsTest, HistoryReadsChecksInTheServersOrder) {
    sql_.Answer("FROM wrenhold.OndrelCheck",
                Rows(CheckColumns,
                     {
                         {Int(12), Time(At(16, 12, 0, 0, 999)), Text("Oslo"), Int(2), Int(0), 812.5, Int(-3),
                          Text("Expired"), Text("The certificate expired."),
                          Text(R"([{"name":"Status","value":"200 OK"},{"name":"Server"}])"), Text("Patch night")},
                         {Int(11), Time(At(16, 11, 0)), Null, Int(0), Int(1), Null, Null, Text("Up"), Null, Null, Null},
                         {Int(10), Time(At(16, 10, 0)), Null, Int(4), Int(0), Null, Null, Text("Failed"), Null,
                          Text("null"), Null},
                     }));

    const std::vector<StoredCheck> checks = History();

    ASSERT_EQ(checks.size(), 3U);
    const StoredCheck& first = checks[0];
    EXPECT_EQ(first.CheckId, 12);
    EXPECT_EQ(first.CheckedUtc, At(16, 12, 0, 0, 999));
    EXPECT_EQ(first.Location, "Oslo");
    EXPECT_EQ(first.State, HealthState::Critical);
    EXPECT_FALSE(first.Up);
    EXPECT_EQ(first.ResponseMs, 812.5);
    EXPECT_EQ(first.DaysLeft, -3);
    EXPECT_EQ(first.Summary, "Expired");
    EXPECT_EQ(first.Error, "The certificate expired.");
    EXPECT_EQ(*first.Details, (std::vector<CheckDetail>{{.Name = "Status", .Value = "200 OK"},
                                                        {.Name = "Server", .Value = std::nullopt}}));
    EXPECT_EQ(first.Maintenance, "Patch night");

    const StoredCheck& second = checks[1];
    EXPECT_EQ(second.CheckId, 11);
    EXPECT_TRUE(second.Up);
    EXPECT_EQ(second.Location, std::nullopt);
    EXPECT_EQ(second.ResponseMs, std::nullopt);
    EXPECT_EQ(second.DaysLeft, std::nullopt);
    EXPECT_EQ(second.Error, std::nullopt);
    EXPECT_TRUE(second.Details.empty());
    EXPECT_EQ(second.Maintenance, std::nullopt);

    EXPECT_EQ(checks[2].State, HealthState::Failed);
    EXPECT_TRUE(checks[2].Details.empty());
}

TEST_F(OndrelStoreReadsTest, HistoryAndReportsAskForAtLeastOneRow) {
    struct Case {
        std::int32_t Most;
        std::int64_t Sent;
    };
    for (const Case c : {Case{50, 50}, Case{1, 1}, Case{0, 1}, Case{-7, 1}}) {
        for (const bool reports : {false, true}) {
            ScriptedSqlService service;
            const OndrelStore store(service, ShopTarget);
            if (reports) {
                EXPECT_TRUE(Run(store.ReportsAsync("shop/host", from_, to_, c.Most, {})).empty());
            } else {
                EXPECT_TRUE(Run(store.HistoryAsync("shop/host", from_, to_, c.Most, {})).empty());
            }
            const std::vector<SqlCall> statements = service.Statements();
            ASSERT_EQ(statements.size(), 1U);
            EXPECT_EQ(statements[0].Text, reports ? OndrelSql::Reports : OndrelSql::History);
            const std::vector<sql::SqlParameter>& parameters = statements[0].Parameters;
            ASSERT_EQ(parameters.size(), 4U);
            ExpectInt(parameters[0], sql::SqlType::Int, c.Sent);
            ExpectText(parameters[1], 400, "shop/host");
            ExpectTime(parameters[2], from_);
            ExpectTime(parameters[3], to_);
        }
    }
}

TEST_F(OndrelStoreReadsTest, AKeyIsSentAsItsFirst400Characters) {
    const std::string key = std::string(300, 'p') + "/" + std::string(150, 'm');

    static_cast<void>(Run(store_.OndrelAsync(key, from_, to_, {})));

    ExpectText(OnlyStatement().Parameters[0], 400, key.substr(0, 400));
}

TEST_F(OndrelStoreReadsTest, DetailsThatDoNotParseFailTheWholeRead) {
    sql_.Answer("FROM wrenhold.OndrelCheck",
                Rows(CheckColumns, {{Int(2), Time(At(16, 1, 0)), Null, Int(0), Int(1), Null, Null, Text("Up"), Null,
                                     Null, Null},
                                    {Int(1), Time(At(16, 0, 0)), Null, Int(0), Int(1), Null, Null, Text("Up"), Null,
                                     Text("[{\"name\":"), Null}}));

    EXPECT_THROW(History(), core::JsonReadError);
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

TEST_F(OndrelStoreReadsTest, OndrelCountsTheChecksThatCountAndTheirUpShare) {
    sql_.Answer("COUNT_BIG", Rows({"Checks", "UpChecks"}, {{Int(7), Int(5)}}));

    EXPECT_EQ(Run(store_.OndrelAsync("shop/web", from_, to_, {})), (OndrelFigure{.Checks = 7, .Up = 5, .Down = 2}));

    const SqlCall statement = OnlyStatement();
    EXPECT_EQ(statement.Text, OndrelSql::Ondrel);
    ASSERT_EQ(statement.Parameters.size(), 4U);
    ExpectText(statement.Parameters[0], 400, "shop/web");
    ExpectTime(statement.Parameters[1], from_);
    ExpectTime(statement.Parameters[2], to_);
    ExpectInt(statement.Parameters[3], sql::SqlType::TinyInt, 2);
}

TEST_F(OndrelStoreReadsTest, OndrelWithoutARowIsNothingCounted) {
    sql_.Answer("COUNT_BIG", Rows({"Checks", "UpChecks"}, {}));

    EXPECT_EQ(Run(store_.OndrelAsync("shop/gone", from_, to_, {})), (OndrelFigure{.Checks = 0, .Up = 0, .Down = 0}));
}

TEST_F(OndrelStoreReadsTest, DailyGroupsTheDaysByExactKeyOldestFirst) {
    sql_.Answer("GROUP BY", Rows({"MonitorKey", "CheckedDate", "Checks", "UpChecks"},
                                 {
                                     {Text("shop/web"), Time(sys_days{2026y / December / 16}), Int(1), Int(1)},
                                     {Text("shop/mail"), Time(sys_days{2026y / December / 15}), Int(4), Int(3)},
                                     {Text("shop/web"), Time(sys_days{2026y / December / 15}), Int(2), Int(1)},
                                     {Text("Shop/Web"), Time(sys_days{2026y / December / 15}), Int(3), Int(0)},
                                 }));

    const std::unordered_map<std::string, std::vector<StatusDay>> days =
        Run(store_.DailyAsync("Shop", from_, to_, {}));

    const SqlCall statement = OnlyStatement();
    EXPECT_EQ(statement.Text, OndrelSql::Daily);
    ASSERT_EQ(statement.Parameters.size(), 4U);
    ExpectText(statement.Parameters[0], 256, "Shop");
    ExpectTime(statement.Parameters[1], from_);
    ExpectTime(statement.Parameters[2], to_);
    ExpectInt(statement.Parameters[3], sql::SqlType::TinyInt, 2);

    const std::unordered_map<std::string, std::vector<StatusDay>> expected{
        {"shop/web",
         {{.Date = 2026y / December / 15, .Checks = 2, .Up = 1}, {.Date = 2026y / December / 16, .Checks = 1, .Up = 1}}},
        {"shop/mail", {{.Date = 2026y / December / 15, .Checks = 4, .Up = 3}}},
        {"Shop/Web", {{.Date = 2026y / December / 15, .Checks = 3, .Up = 0}}},
    };
    EXPECT_EQ(days, expected);
}

TEST_F(OndrelStoreReadsTest, ReportsAreReadFromTheirJson) {
    const HostReport report{.Host = "web-1", .Os = "Debian 12", .Agent = "1.0", .OndrelSeconds = 3600.5,
                            .CpuPercent = 12.5, .MemoryUsedMb = 512, .MemoryTotalMb = 2048};
    sql_.Answer("FROM wrenhold.OndrelHostReport",
                Rows({"ReportId", "ReportedUtc", "From", "Report"},
                     {{Int(9), Time(At(16, 9, 0, 0, 5)), Text("10.0.0.5"),
                       Text(HostReportJsonContext::WriteHostReport(report))},
                      {Int(8), Time(At(16, 8, 0)), Null, Text("null")}}));

    const std::vector<StoredReport> reports = Reports();

    ASSERT_EQ(reports.size(), 2U);
    EXPECT_EQ(reports[0], (StoredReport{.ReportId = 9, .ReportedUtc = At(16, 9, 0, 0, 5), .From = "10.0.0.5",
                                        .Report = report}));
    EXPECT_EQ(reports[1].ReportId, 8);
    EXPECT_EQ(reports[1].From, std::nullopt);
    const HostReport& empty = reports[1].Report;
    EXPECT_EQ(empty.Host, "");
    EXPECT_EQ(empty.Os, "");
    EXPECT_EQ(empty.Agent, "");
    EXPECT_EQ(empty.CpuPercent, 0);
    EXPECT_EQ(empty.MemoryTotalMb, 0);
    for (const bool none : {empty.Disks && empty.Disks->empty(), empty.Services && empty.Services->empty(),
                            empty.Processes && empty.Processes->empty(), empty.Events && empty.Events->empty()}) {
        EXPECT_TRUE(none);
    }
}

TEST_F(OndrelStoreReadsTest, AReportThatDoesNotParseFailsTheWholeRead) {
    sql_.Answer("FROM wrenhold.OndrelHostReport",
                Rows({"ReportId", "ReportedUtc", "From", "Report"},
                     {{Int(9), Time(At(16, 9, 0)), Null, Text("null")}, {Int(8), Time(At(16, 8, 0)), Null, Text("{")}}));

    EXPECT_THROW(Reports(), core::JsonReadError);
}

// Every read, with its activity words.
struct Read {
    std::string Fragment;
    std::string Activity;
    std::function<void(core::Runtime&, const OndrelStore&)> Call;
};

std::vector<Read> EveryRead() {
    const system_clock::time_point from = At(1, 0, 0);
    const system_clock::time_point to = At(2, 0, 0);
    return {
        {"FROM wrenhold.OndrelMonitor\n", "read the monitors",
         [](core::Runtime& runtime, const OndrelStore& store) {
             static_cast<void>(runtime.RunSync(store.MonitorsAsync("Shop", {})));
         }},
        {"FROM wrenhold.OndrelCheck AS c\nJOIN wrenhold.OndrelMonitor AS m ON m.MonitorId = c.MonitorId\nWHERE "
         "m.MonitorKey = ? AND c.CheckedUtc >= ? AND c.CheckedUtc < ?\nORDER",
         "read the history",
         [from, to](core::Runtime& runtime, const OndrelStore& store) {
             static_cast<void>(runtime.RunSync(store.HistoryAsync("shop/web", from, to, 10, {})));
         }},
        {"COUNT_BIG(*) AS Checks, ISNULL", "read the ondrel",
         [from, to](core::Runtime& runtime, const OndrelStore& store) {
             static_cast<void>(runtime.RunSync(store.OndrelAsync("shop/web", from, to, {})));
         }},
        {"GROUP BY", "read the days",
         [from, to](core::Runtime& runtime, const OndrelStore& store) {
             static_cast<void>(runtime.RunSync(store.DailyAsync("Shop", from, to, {})));
         }},
        {"FROM wrenhold.OndrelHostReport", "read the reports",
         [from, to](core::Runtime& runtime, const OndrelStore& store) {
             static_cast<void>(runtime.RunSync(store.ReportsAsync("shop/host", from, to, 10, {})));
         }},
    };
}

TEST_F(OndrelStoreReadsTest, EveryReadWordsSqlServersFailuresWithItsActivity) {
    for (const Read& read : EveryRead()) {
        for (const int number : {208, 207, 1205}) {
            ScriptedSqlService service;
            service.Fail(read.Fragment, SqlError(number, "Conversion failed when converting the nvarchar value 'x1' to data type int."));
            const OndrelStore store(service, ShopTarget);

            const std::optional<OndrelException> failure = OndrelFailure([&] { read.Call(runtime_, store); });

            ASSERT_TRUE(failure) << read.Activity;
            EXPECT_EQ(failure->what(),
                      number == 208 ? std::string("The history store in Shop has not been made yet.")
                                    : "Could not " + read.Activity +
                                          " in the history store: " +
                                          monitor::SqlErrors::WithoutValues(
                                              "Conversion failed when converting the nvarchar value 'x1' to data type int."));
            EXPECT_EQ(std::string(failure->what()).find("x1"), std::string::npos);
            EXPECT_EQ(InnerNumber(*failure), number);
            EXPECT_EQ(service.OpenConnections(), 0);
        }
    }
}

TEST_F(OndrelStoreReadsTest, EveryReadPassesCancellationAndAFailedOpenUnchanged) {
    for (const Read& read : EveryRead()) {
        ScriptedSqlService service;
        service.Fail(read.Fragment, std::make_exception_ptr(core::OperationCanceledException()));
        const OndrelStore store(service, ShopTarget);
        EXPECT_THROW(read.Call(runtime_, store), core::OperationCanceledException) << read.Activity;
        EXPECT_EQ(service.OpenConnections(), 0);

        service.FailOpen("Shop", SqlError(53, "A network-related error occurred."));
        const std::optional<OndrelException> failure = OndrelFailure([&] { read.Call(runtime_, store); });
        ASSERT_TRUE(failure);
        EXPECT_STREQ(failure->what(),
                     "Could not open the history store, Shop on sql.example.test: A network-related error occurred.");
    }
}

}  // namespace
}  // namespace wrenhold::ondrel::testing
