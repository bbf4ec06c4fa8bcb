#include "engine/store/OndrelStore.h"

#include "core/runtime/OperationCanceledException.h"
#include "engine/store/OndrelStoreTesting.h"
#include "engine/store/StatusRowsTesting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::ondrel::testing {
namespace {

using namespace std::chrono_literals;
using Cell = sql::SqlReader::Cell;
using Kind = SqlCall::Kind;

constexpr const char* InsertFragment = "INSERT INTO wrenhold.OndrelMaintenance";
constexpr const char* ReadFragment = "FROM wrenhold.OndrelMaintenance";
constexpr const char* EndFragment = "DELETE FROM wrenhold.OndrelMaintenance";

sql::SqlReader WindowRows(std::vector<std::vector<Cell>> rows) {
    return Rows({"MaintenanceId", "Name", "Monitors", "Groups", "StartUtc", "EndUtc", "By"}, std::move(rows));
}

MaintenanceWindow ByHand() {
    MaintenanceWindow window;
    window.Name = "Patch night";
    window.Monitors = {"Shop", "Ünïcode \"quoted\""};
    window.FromUtc = At(10, 0);
    window.ToUtc = At(11, 0);
    window.By = "ana";
    return window;
}

void ExpectText(const sql::SqlParameter& parameter, const std::optional<std::string>& value, std::size_t length) {
    EXPECT_EQ(parameter.Type(), sql::SqlType::NVarChar);
    EXPECT_EQ(parameter.Length(), length);
    if (value) {
        EXPECT_EQ(std::get<std::string>(parameter.Get()), *value);
    } else {
        EXPECT_TRUE(parameter.IsNull());
    }
}

void ExpectTime(const sql::SqlParameter& parameter, UtcTime value) {
    EXPECT_EQ(parameter.Type(), sql::SqlType::DateTime2);
    EXPECT_EQ(std::get<sql::SqlDateTime>(parameter.Get()), std::chrono::time_point_cast<sql::SqlTicks>(value));
}

class OndrelStoreMaintenanceTest : public OndrelStoreFixture {};

TEST_F(OndrelStoreMaintenanceTest, StartStoresTheWindowAndGivesItBackWithItsId) {
    sql_.Answer(InsertFragment, Rows({"MaintenanceId"}, {{std::int64_t{41}}}));
    const MaintenanceWindow window = ByHand();

    const MaintenanceWindow started = Run(store_.StartMaintenanceAsync("Shop", window, At(9, 59, 30), {}));

    MaintenanceWindow expected = window;
    expected.Id = 41;
    EXPECT_EQ(started, expected);
    EXPECT_FALSE(started.Planned());
    const std::vector<SqlCall> statements = sql_.Statements();
    ASSERT_EQ(statements.size(), 1U);
    EXPECT_FALSE(statements[0].InTransaction);
    EXPECT_EQ(statements[0].Timeout, 120s);
    const std::vector<sql::SqlParameter>& parameters = statements[0].Parameters;
    ASSERT_EQ(parameters.size(), 8U);
    ExpectText(parameters[0], "Shop", 256);
    ExpectText(parameters[1], "Patch night", 256);
    ExpectText(parameters[2], R"(["Shop","\u00DCn\u00EFcode \"quoted\""])", 0);
    ExpectText(parameters[3], std::nullopt, 0);  // no groups
    ExpectTime(parameters[4], At(10, 0));
    ExpectTime(parameters[5], At(11, 0));
    ExpectText(parameters[6], "ana", 256);
    ExpectTime(parameters[7], At(9, 59, 30));
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

TEST_F(OndrelStoreMaintenanceTest, StartCutsLongNamesToTheirColumnsButGivesTheWindowAsWritten) {
    sql_.Answer(InsertFragment, Rows({"MaintenanceId"}, {{std::int64_t{41}}}));
    MaintenanceWindow window = ByHand();
    window.Name = std::string(255, 'n') + "\xF0\x9F\x94\xA7";  // a wrench beyond the basic plane: two units
    window.By = std::nullopt;
    const std::string project(300, 'p');

    const MaintenanceWindow started = Run(store_.StartMaintenanceAsync(project, window, At(9, 59), {}));

    EXPECT_EQ(started.Name, window.Name);
    const std::vector<SqlCall> statements = sql_.Statements();
    const std::vector<sql::SqlParameter>& parameters = statements.at(0).Parameters;
    ExpectText(parameters[0], std::string(256, 'p'), 256);
    ExpectText(parameters[1], std::string(255, 'n'), 256);  // the wrench would not fit whole
    ExpectText(parameters[6], std::nullopt, 256);
}

TEST_F(OndrelStoreMaintenanceTest, ReadGivesTheWindowsThatEndAfterTheTime) {
    sql_.Answer(ReadFragment,
                WindowRows({
                    {std::int64_t{7}, std::string("Patch"), Cell{}, std::string(R"(["Web"])"), Time(At(9, 0)),
                     Time(At(12, 0)), Cell{}},
                    {std::int64_t{41}, std::string("Maintenance"), std::string(R"(["Shop","API"])"),
                     std::string("null"), Time(At(10, 0)), Time(At(11, 0)), std::string("ana")},
                }));

    const std::vector<MaintenanceWindow> windows = Run(store_.MaintenanceAsync(std::string(300, 'p'), At(9, 30), {}));

    ASSERT_EQ(windows.size(), 2U);
    EXPECT_EQ(windows[0].Id, 7);
    EXPECT_EQ(windows[0].Name, "Patch");
    EXPECT_TRUE(windows[0].Monitors.empty());
    EXPECT_EQ(*windows[0].Groups, std::vector<std::string>{"Web"});
    EXPECT_EQ(windows[0].FromUtc, At(9, 0));
    EXPECT_EQ(windows[0].ToUtc, At(12, 0));
    EXPECT_EQ(windows[0].By, std::nullopt);
    EXPECT_EQ(*windows[1].Monitors, (std::vector<std::string>{"Shop", "API"}));
    EXPECT_TRUE(windows[1].Groups.empty());  // the JSON null
    EXPECT_EQ(windows[1].By, "ana");
    // Nothing of a planned or recurring window.
    EXPECT_FALSE(windows[1].Schedule);
    EXPECT_EQ(windows[1].Minutes, 0);
    EXPECT_FALSE(windows[1].FromText);
    EXPECT_FALSE(windows[1].TimeZone);

    const SqlCall read = sql_.Statements().at(0);
    EXPECT_NE(read.Text.find("EndUtc > ?"), std::string::npos) << read.Text;
    EXPECT_NE(read.Text.find("ORDER BY StartUtc, MaintenanceId"), std::string::npos) << read.Text;
    ASSERT_EQ(read.Parameters.size(), 2U);
    ExpectText(read.Parameters[0], std::string(256, 'p'), 256);
    ExpectTime(read.Parameters[1], At(9, 30));
}

TEST_F(OndrelStoreMaintenanceTest, EndSaysWhetherAWindowWasRemovedOrEnded) {
    struct Case {
        std::optional<std::int64_t> Changed;
        bool Ended;
    };
    for (const Case& test : {Case{1, true}, Case{0, false}, Case{std::nullopt, false}}) {
        ScriptedSqlService sql;
        sql.Answer(EndFragment, monitor::testing::IntRows({test.Changed}));
        const OndrelStore store(sql, ShopTarget);

        EXPECT_EQ(Run(store.EndMaintenanceAsync("Shop", 41, At(10, 30), {})), test.Ended)
            << test.Changed.value_or(-1);

        const std::vector<SqlCall> statements = sql.Statements();
        ASSERT_EQ(statements.size(), 1U);  // deleting and ending are one batch
        EXPECT_FALSE(statements[0].InTransaction);
        ASSERT_EQ(statements[0].Parameters.size(), 3U);
        EXPECT_EQ(statements[0].Parameters[0].Type(), sql::SqlType::BigInt);
        EXPECT_EQ(std::get<std::int64_t>(statements[0].Parameters[0].Get()), 41);
        ExpectText(statements[0].Parameters[1], "Shop", 256);
        ExpectTime(statements[0].Parameters[2], At(10, 30));
        EXPECT_EQ(sql.OpenConnections(), 0);
    }
}

TEST_F(OndrelStoreMaintenanceTest, SqlServerFailuresAreWordedWithTheOperationsActivity) {
    using Call = std::function<void(const OndrelStore&)>;
    const Call start = [this](const OndrelStore& store) {
        static_cast<void>(Run(store.StartMaintenanceAsync("Shop", ByHand(), At(9, 59), {})));
    };
    const Call read = [this](const OndrelStore& store) {
        static_cast<void>(Run(store.MaintenanceAsync("Shop", At(9, 59), {})));
    };
    const Call end = [this](const OndrelStore& store) {
        static_cast<void>(Run(store.EndMaintenanceAsync("Shop", 41, At(9, 59), {})));
    };
    struct Case {
        const char* Fragment;
        Call Operation;
        int Number;
        std::string Message;
        std::string Expected;
    };
    const std::vector<Case> cases{
        {InsertFragment, start, 208, "Invalid object name 'wrenhold.OndrelMaintenance'.",
         "The history store in Shop has not been made yet."},
        {InsertFragment, start, 2627, "The duplicate key value is (ana). The statement has been terminated.",
         "Could not keep the maintenance window in the history store: The duplicate key value is (...). The "
         "statement has been terminated."},
        {ReadFragment, read, 208, "Invalid object name 'wrenhold.OndrelMaintenance'.",
         "The history store in Shop has not been made yet."},
        {ReadFragment, read, 207, "Invalid column name 'By'.",
         "Could not read the maintenance windows in the history store: Invalid column name 'By'."},
        {EndFragment, end, 1205, "Deadlock.", "Could not end the maintenance window in the history store: Deadlock."},
    };
    for (const Case& test : cases) {
        ScriptedSqlService sql;
        sql.Fail(test.Fragment, SqlError(test.Number, test.Message));
        const OndrelStore store(sql, ShopTarget);

        const std::optional<OndrelException> failure = OndrelFailure([&] { test.Operation(store); });

        ASSERT_TRUE(failure) << test.Expected;
        EXPECT_EQ(std::string(failure->what()), test.Expected);
        EXPECT_EQ(InnerNumber(*failure), test.Number);
        EXPECT_EQ(sql.OpenConnections(), 0);
    }
}

TEST_F(OndrelStoreMaintenanceTest, AFailureToOpenIsNotWrappedASecondTime) {
    sql_.FailOpen("Shop", SqlError(4060, "Cannot open database \"Shop\" requested by the login."));

    const std::optional<OndrelException> failure =
        OndrelFailure([&] { static_cast<void>(Run(store_.MaintenanceAsync("Shop", At(9, 59), {}))); });

    ASSERT_TRUE(failure);
    EXPECT_EQ(std::string(failure->what()).rfind("Could not open the history store, Shop on sql.example.test: ", 0),
              0U)
        << failure->what();
    EXPECT_EQ(InnerNumber(*failure), 4060);
}

TEST_F(OndrelStoreMaintenanceTest, CancellationPassesUnchangedAndClosesTheConnection) {
    sql_.Fail(InsertFragment, std::make_exception_ptr(core::OperationCanceledException()));

    EXPECT_THROW(static_cast<void>(Run(store_.StartMaintenanceAsync("Shop", ByHand(), At(9, 59), {}))),
                 core::OperationCanceledException);
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

}  // namespace
}  // namespace wrenhold::ondrel::testing
