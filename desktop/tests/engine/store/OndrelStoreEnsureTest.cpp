#include "engine/store/OndrelStore.h"

#include "core/runtime/OperationCanceledException.h"
#include "engine/store/OndrelStoreTesting.h"
#include "monitor/MonitorException.h"
#include "sql/SqlTimeoutException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::ondrel::testing {
namespace {

using monitor::StoreStatus;
using monitor::testing::IntRows;
using Kind = SqlCall::Kind;

constexpr const char* BaseLock = "N'wrenhold.store'";
constexpr const char* BaseVersion = "OBJECT_ID(N'wrenhold.StoreVersion')";
constexpr const char* Lock = "N'wrenhold.ondrel'";
constexpr const char* Version = "OBJECT_ID(N'wrenhold.OndrelVersion')";

// What each statement of the product's part of a run is, told from what it does; the base store's
// statements (which name none of the product's tables) are left out.
std::vector<std::string> Labels(const std::vector<SqlCall>& statements) {
    const std::vector<std::pair<std::string, std::string>> labels{
        {Lock, "lock"},
        {Version, "read version"},
        {"UPDATE wrenhold.OndrelVersion", "set version"},
        {"CREATE TABLE wrenhold.OndrelVersion", "v1 tables"},
        {"ADD\n    LastBeatUtc", "v2 heartbeat"},
        {"CREATE TABLE wrenhold.OndrelHostReport", "v3 reports"},
        {"ALTER TABLE wrenhold.OndrelCheck ADD Maintenance", "v4 maintenance column"},
        {"CREATE TABLE wrenhold.OndrelMaintenance", "v4 maintenance"},
        {"CREATE TABLE wrenhold.OndrelIncident ", "v5 incidents"},
    };
    std::vector<std::string> found;
    bool product = false;
    for (const SqlCall& statement : statements) {
        product = product || statement.Text.find(Lock) != std::string::npos;
        if (!product) continue;
        std::string label = "other: " + statement.Text;
        for (const auto& [fragment, name] : labels) {
            if (statement.Text.find(fragment) != std::string::npos) {
                label = name;
                break;
            }
        }
        // The schema comes before the step's tables, and only in step 1.
        if (statement.Text.find("CREATE SCHEMA wrenhold") != std::string::npos) label = "v1 schema";
        found.push_back(label);
    }
    return found;
}

const std::vector<std::string> Steps{"v1 schema",  "v1 tables",      "v2 heartbeat", "v3 reports",
                                     "v4 maintenance column", "v4 maintenance", "v5 incidents"};

std::vector<std::string> RunOf(std::vector<std::string> steps) {
    std::vector<std::string> labels{"lock", "read version"};
    labels.insert(labels.end(), steps.begin(), steps.end());
    labels.push_back("set version");
    return labels;
}

class OndrelStoreEnsureTest : public OndrelStoreFixture {
protected:
    OndrelStoreEnsureTest() {
        // The base tables are current, so the base store only takes its lock and sets its version.
        sql_.Answer("sp_getapplock", IntRows({0}));
        sql_.Answer(BaseVersion, IntRows({4}));
        sql_.Answer(Version, IntRows({std::nullopt}));
    }

    StoreStatus Ensure() { return Run(store_.EnsureAsync({})); }
    std::optional<OndrelException> EnsureFails() {
        return OndrelFailure([&] { static_cast<void>(Ensure()); });
    }
    // The product's transaction: the last connection's calls.
    std::vector<Kind> ProductKinds() const {
        const int last = sql_.Calls().back().Connection;
        std::vector<Kind> kinds;
        for (const SqlCall& call : sql_.Calls()) {
            if (call.Connection == last) kinds.push_back(call.What);
        }
        return kinds;
    }
    void ExpectRolledBack() const {
        EXPECT_EQ(sql_.Count(Kind::Commit), 1U);  // the base store's alone
        EXPECT_EQ(sql_.Count(Kind::Rollback), 1U);
        EXPECT_EQ(sql_.OpenConnections(), 0);
        const std::vector<Kind> kinds = ProductKinds();
        ASSERT_FALSE(kinds.empty());
        EXPECT_EQ(kinds.back(), Kind::Close);
    }
};

TEST_F(OndrelStoreEnsureTest, AnEmptyStoreGetsTheBaseTablesFirstThenEveryStepInOneTransaction) {
    EXPECT_EQ(Ensure(), (StoreStatus{.Version = 5, .Created = true, .Upgraded = false}));

    const std::vector<SqlCall> statements = sql_.Statements();
    EXPECT_EQ(Labels(statements), RunOf(Steps));
    // The base store's lock and its commit come before the product's lock: never both at once.
    const auto baseLock = std::find_if(statements.begin(), statements.end(), [](const SqlCall& call) {
        return call.Text.find(BaseLock) != std::string::npos;
    });
    ASSERT_NE(baseLock, statements.end());
    const int product = sql_.Calls().back().Connection;
    EXPECT_NE(baseLock->Connection, product);
    EXPECT_EQ(ProductKinds(), (std::vector<Kind>{Kind::Open, Kind::Begin, Kind::Statement, Kind::Statement,
                                                 Kind::Statement, Kind::Statement, Kind::Statement, Kind::Statement,
                                                 Kind::Statement, Kind::Statement, Kind::Statement, Kind::Statement,
                                                 Kind::Commit, Kind::Close}));
    EXPECT_EQ(sql_.Count(Kind::Commit), 2U);
    EXPECT_EQ(sql_.OpenConnections(), 0);

    for (const SqlCall& statement : statements) {
        if (statement.Connection != product) continue;
        EXPECT_TRUE(statement.InTransaction) << statement.Text;
        EXPECT_EQ(statement.Timeout, std::chrono::seconds(120)) << statement.Text;
    }
    const SqlCall& lock = *std::find_if(statements.begin(), statements.end(), [](const SqlCall& call) {
        return call.Text.find(Lock) != std::string::npos;
    });
    EXPECT_NE(lock.Text.find("@LockMode = 'Exclusive'"), std::string::npos);
    EXPECT_NE(lock.Text.find("@LockOwner = 'Transaction'"), std::string::npos);
    EXPECT_NE(lock.Text.find("@LockTimeout = 60000"), std::string::npos);
    EXPECT_TRUE(lock.Parameters.empty());

    const SqlCall& setVersion = statements.back();
    ASSERT_EQ(setVersion.Parameters.size(), 1U);
    EXPECT_EQ(setVersion.Parameters[0].Type(), sql::SqlType::Int);
    EXPECT_EQ(std::get<std::int64_t>(setVersion.Parameters[0].Get()), 5);
}

TEST_F(OndrelStoreEnsureTest, AStoredVersionRunsOnlyTheStepsAfterIt) {
    struct Case {
        std::int64_t Stored;
        std::vector<std::string> Steps;
        StoreStatus Status;
    };
    const std::vector<Case> cases{
        // Step 1 writes version 0 and the same transaction raises it, so 0 is never left behind; it
        // counts from step 1 all the same.
        {0, Steps, {.Version = 5, .Created = false, .Upgraded = true}},
        {3, {"v4 maintenance column", "v4 maintenance", "v5 incidents"}, {.Version = 5, .Created = false, .Upgraded = true}},
        {4, {"v5 incidents"}, {.Version = 5, .Created = false, .Upgraded = true}},
        {5, {}, {.Version = 5, .Created = false, .Upgraded = false}},
    };
    for (const Case& c : cases) {
        ScriptedSqlService service;
        service.Answer("sp_getapplock", IntRows({0}));
        service.Answer(BaseVersion, IntRows({4}));
        service.Answer(Version, IntRows({c.Stored}));
        const OndrelStore store(service, ShopTarget);

        EXPECT_EQ(Run(store.EnsureAsync({})), c.Status) << c.Stored;
        EXPECT_EQ(Labels(service.Statements()), RunOf(c.Steps)) << c.Stored;
        EXPECT_EQ(service.Count(Kind::Commit), 2U);
        EXPECT_EQ(service.Count(Kind::Rollback), 0U);
    }
}

TEST_F(OndrelStoreEnsureTest, AStoreOfANewerProgramIsLeftAsItIs) {
    sql_.Answer(Version, IntRows({6}));

    const std::optional<OndrelException> failure = EnsureFails();

    ASSERT_TRUE(failure);
    EXPECT_STREQ(failure->what(),
                 "The history store in Shop was made by a newer Wrenhold (version 6). Update Wrenhold to use it.");
    EXPECT_EQ(Labels(sql_.Statements()), (std::vector<std::string>{"lock", "read version"}));
    ExpectRolledBack();
}

TEST_F(OndrelStoreEnsureTest, ALockNotGrantedStopsBeforeReadingTheVersion) {
    for (const std::optional<std::int64_t> status : {std::optional<std::int64_t>{-1}, {-2}, {-3}, {}}) {
        ScriptedSqlService service;
        service.Answer("sp_getapplock", IntRows({0}));
        service.Answer(BaseVersion, IntRows({4}));
        service.Answer(Lock, IntRows({status}));
        const OndrelStore store(service, ShopTarget);

        const std::optional<OndrelException> failure =
            OndrelFailure([&] { static_cast<void>(Run(store.EnsureAsync({}))); });

        ASSERT_TRUE(failure);
        EXPECT_STREQ(failure->what(), "Could not make the history store ready in Shop: another Wrenhold is making it "
                                      "ready and did not finish within a minute. Run again when it has.");
        EXPECT_EQ(Labels(service.Statements()), (std::vector<std::string>{"lock"}));
        EXPECT_EQ(service.Count(Kind::Commit), 1U);
        EXPECT_EQ(service.Count(Kind::Rollback), 1U);
        EXPECT_EQ(service.OpenConnections(), 0);
    }
}

TEST_F(OndrelStoreEnsureTest, ALockGrantedAfterWaitingGoesOn) {
    sql_.Answer(Lock, IntRows({1}));
    sql_.Answer(Version, IntRows({5}));

    EXPECT_EQ(Ensure(), (StoreStatus{.Version = 5, .Created = false, .Upgraded = false}));
}

TEST_F(OndrelStoreEnsureTest, SqlServerErrorsRollEveryStepBack) {
    struct Case {
        std::optional<std::int64_t> Stored;
        std::string FailingFragment;
        std::exception_ptr Error;
        std::string Expected;
        std::vector<std::string> Statements;
    };
    const std::string timeout = sql::SqlTimeoutException(std::chrono::seconds(120)).what();
    const std::vector<Case> cases{
        // A version table without a row: step 1 finds its tables there already.
        {std::nullopt, "CREATE TABLE wrenhold.OndrelVersion",
         SqlError(2714, "There is already an object named 'OndrelVersion' in the database."),
         "Could not make the history store ready in Shop: There is already an object named 'OndrelVersion' in the "
         "database.",
         {"lock", "read version", "v1 schema", "v1 tables"}},
        // An upgrade from 3 that fails in step 5 keeps neither step 4's column nor its table.
        {3, "CREATE TABLE wrenhold.OndrelIncident ", SqlError(1750, "Could not create constraint or index."),
         "Could not make the history store ready in Shop: Could not create constraint or index.",
         {"lock", "read version", "v4 maintenance column", "v4 maintenance", "v5 incidents"}},
        {3, "UPDATE wrenhold.OndrelVersion", std::make_exception_ptr(sql::SqlTimeoutException(std::chrono::seconds(120))),
         "Could not make the history store ready in Shop: " + timeout,
         {"lock", "read version", "v4 maintenance column", "v4 maintenance", "v5 incidents", "set version"}},
        {3, Lock, SqlError(1222, "Lock request time out period exceeded."),
         "Could not make the history store ready in Shop: Lock request time out period exceeded.", {"lock"}},
    };
    for (const Case& c : cases) {
        ScriptedSqlService service;
        service.Answer("sp_getapplock", IntRows({0}));
        service.Answer(BaseVersion, IntRows({4}));
        service.Answer(Version, IntRows({c.Stored}));
        service.Fail(c.FailingFragment, c.Error);
        const OndrelStore store(service, ShopTarget);

        const std::optional<OndrelException> failure =
            OndrelFailure([&] { static_cast<void>(Run(store.EnsureAsync({}))); });

        ASSERT_TRUE(failure) << c.Expected;
        EXPECT_EQ(failure->what(), c.Expected);
        EXPECT_TRUE(failure->Inner());
        EXPECT_EQ(Labels(service.Statements()), c.Statements) << c.Expected;
        EXPECT_EQ(service.Count(Kind::Commit), 1U);
        EXPECT_EQ(service.Count(Kind::Rollback), 1U);
        EXPECT_EQ(service.OpenConnections(), 0);
    }
}

TEST_F(OndrelStoreEnsureTest, TheBaseStoresFailureLeavesTheProductsTablesUntouched) {
    sql_.Answer(BaseVersion, IntRows({9}));

    EXPECT_THROW(Ensure(), monitor::MonitorException);

    EXPECT_TRUE(Labels(sql_.Statements()).empty());
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

TEST_F(OndrelStoreEnsureTest, CancellationPassesUnchangedAndRollsBack) {
    sql_.Fail(Version, std::make_exception_ptr(core::OperationCanceledException()));

    EXPECT_THROW(Ensure(), core::OperationCanceledException);

    EXPECT_EQ(Labels(sql_.Statements()), (std::vector<std::string>{"lock", "read version"}));
    ExpectRolledBack();
}

}  // namespace
}  // namespace wrenhold::ondrel::testing
