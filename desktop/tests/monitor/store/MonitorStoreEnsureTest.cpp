#include "monitor/store/MonitorStore.h"

#include "core/runtime/OperationCanceledException.h"
#include "monitor/SqlPasswordRequiredException.h"
#include "monitor/store/StoreTesting.h"
#include "sql/SqlTimeoutException.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace wrenhold::monitor::testing {
namespace {

using namespace std::chrono_literals;
using Kind = SqlCall::Kind;

constexpr const char* LockFragment = "sp_getapplock";
constexpr const char* VersionFragment = "OBJECT_ID(N'wrenhold.StoreVersion')";

// What each statement of a run is, told from what it does.
std::string Label(const std::string& text) {
    const std::vector<std::pair<std::string, std::string>> labels{
        {"CREATE DATABASE", "make database"},
        {LockFragment, "lock"},
        {VersionFragment, "read version"},
        {"UPDATE wrenhold.StoreVersion", "set version"},
        {"CREATE SCHEMA wrenhold", "v1 schema"},
        {"CREATE TABLE wrenhold.StoreVersion", "v1 tables"},
        {"CREATE TABLE wrenhold.Alert", "v2 alerts"},
        {"CREATE TABLE wrenhold.QueryText", "v3 queries"},
        {"CREATE TABLE wrenhold.Inventory", "v4 inventory"},
    };
    for (const auto& [fragment, label] : labels) {
        if (text.find(fragment) != std::string::npos) return label;
    }
    return "other: " + text;
}

const std::vector<std::string> EveryVersion{"v1 schema", "v1 tables", "v2 alerts", "v3 queries", "v4 inventory"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class MonitorStoreEnsureTest : public StoreFixture {
protected:
    MonitorStoreEnsureTest() {
        sql_.Answer(LockFragment, IntRows({0}));
        sql_.Answer(VersionFragment, IntRows({std::nullopt}));
    }

    StoreStatus Ensure(const sql::SqlTarget& target = ShopTarget) {
        const MonitorStore store(sql_, target);
        return runtime_.RunSync(store.EnsureAsync({}));
    }
    std::optional<MonitorException> EnsureFails(const sql::SqlTarget& target = ShopTarget) {
        return MonitorFailure([&] { static_cast<void>(Ensure(target)); });
    }

    std::vector<std::string> Labels() const {
        std::vector<std::string> labels;
        for (const SqlCall& statement : sql_.Statements()) labels.push_back(Label(statement.Text));
        return labels;
    }
    std::vector<Kind> Kinds() const {
        std::vector<Kind> kinds;
        for (const SqlCall& call : sql_.Calls()) kinds.push_back(call.What);
        return kinds;
    }
    // The store's work was undone and every connection it opened is closed.
    void ExpectRolledBack() const {
        EXPECT_EQ(sql_.Count(Kind::Commit), 0U);
        EXPECT_EQ(sql_.Count(Kind::Rollback), 1U);
        EXPECT_EQ(sql_.OpenConnections(), 0);
    }
};

TEST_F(MonitorStoreEnsureTest, AMissingDatabaseIsMadeFromMasterThenEveryVersionIsAppliedUnderTheLock) {
    sql_.FailOpen("Shop", SqlError(4060, "Cannot open database \"Shop\" requested by the login."));

    EXPECT_EQ(Ensure(), (StoreStatus{.Version = 4, .Created = true, .Upgraded = false}));

    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Open, Kind::Open, Kind::Statement, Kind::Close, Kind::Open, Kind::Begin,
                                          Kind::Statement, Kind::Statement, Kind::Statement, Kind::Statement,
                                          Kind::Statement, Kind::Statement, Kind::Statement, Kind::Statement,
                                          Kind::Commit, Kind::Close}));
    const std::vector<SqlCall>& calls = sql_.Calls();
    EXPECT_EQ(calls[0].Database, "Shop");
    EXPECT_EQ(calls[1].Database, "master");
    EXPECT_EQ(calls[4].Database, "Shop");
    EXPECT_EQ(Labels(), Concat({"make database", "lock", "read version"}, Concat(EveryVersion, {"set version"})));

    const std::vector<SqlCall> statements = sql_.Statements();
    const SqlCall& make = statements[0];
    EXPECT_EQ(make.Text, "IF DB_ID(?) IS NULL CREATE DATABASE [Shop];");
    ASSERT_EQ(make.Parameters.size(), 1U);
    EXPECT_EQ(make.Parameters[0].Type(), sql::SqlType::NVarChar);
    EXPECT_EQ(make.Parameters[0].Length(), 128U);
    EXPECT_EQ(std::get<std::string>(make.Parameters[0].Get()), "Shop");
    EXPECT_FALSE(make.InTransaction);

    for (std::size_t i = 1; i < statements.size(); ++i) {
        EXPECT_TRUE(statements[i].InTransaction) << statements[i].Text;
        // The lock's command outlasts the lock's own wait of 60 s, so that its answer arrives.
        EXPECT_EQ(statements[i].Timeout, i == 1 ? 75s : 60s) << statements[i].Text;
    }
    EXPECT_EQ(make.Timeout, 60s);
    const SqlCall& setVersion = statements.back();
    ASSERT_EQ(setVersion.Parameters.size(), 1U);
    EXPECT_EQ(setVersion.Parameters[0].Type(), sql::SqlType::Int);
    EXPECT_EQ(std::get<std::int64_t>(setVersion.Parameters[0].Get()), 4);
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

TEST_F(MonitorStoreEnsureTest, OnAzureSqlDatabaseAMissingDatabaseIsReportedAndNothingIsMade) {
    sql::SqlTarget azure = ShopTarget;
    azure.Server = " shop-history.DATABASE.Windows.net ";
    sql_.FailOpen("Shop", SqlError(4060));

    const std::optional<MonitorException> failure = EnsureFails(azure);

    ASSERT_TRUE(failure);
    EXPECT_STREQ(failure->what(),
                 "The history store, Shop on  shop-history.DATABASE.Windows.net , is not there. Make the database in "
                 "the Azure portal first, then run again.");
    EXPECT_FALSE(failure->Inner());
    EXPECT_EQ(Kinds(), std::vector<Kind>{Kind::Open});
}

struct NameCase {
    std::string Database;
    std::optional<std::string> Statement;  // none: the name is refused
    std::string Name{};
};

void PrintTo(const NameCase& name, std::ostream* out) { *out << '"' << name.Database << '"'; }

class DatabaseNameTest : public MonitorStoreEnsureTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DatabaseNameTest, AMissingDatabaseIsMadeOnlyUnderANameThatFitsInBrackets) {
    const NameCase& name = GetParam();
    sql::SqlTarget target = ShopTarget;
    target.Database = name.Database;
    sql_.FailOpen(name.Database, SqlError(4060));

    if (!name.Statement) {
        const std::optional<MonitorException> failure = EnsureFails(target);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->what(), "The history store's database name, " + name.Database + ", can not be used.");
        EXPECT_FALSE(failure->Inner());
        EXPECT_EQ(Kinds(), std::vector<Kind>{Kind::Open});
        return;
    }
    EXPECT_TRUE(Ensure(target).Created);
    const std::vector<SqlCall> statements = sql_.Statements();
    ASSERT_FALSE(statements.empty());
    EXPECT_EQ(statements[0].Text, *name.Statement);
    EXPECT_EQ(std::get<std::string>(statements[0].Parameters.at(0).Get()), name.Name);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DatabaseNameTest,
    ::testing::Values(NameCase{"Shop]", std::nullopt}, NameCase{"Sh]op", std::nullopt}, NameCase{"   ", std::nullopt},
                      NameCase{"", std::nullopt},
                      NameCase{"[Shop", "IF DB_ID(?) IS NULL CREATE DATABASE [[Shop];", "[Shop"},
                      NameCase{" Shop history ", "IF DB_ID(?) IS NULL CREATE DATABASE [Shop history];", "Shop history"}));

TEST_F(MonitorStoreEnsureTest, AnEmptyDatabaseThatExistsGetsTheSchemaWithoutBeingMade) {
    EXPECT_EQ(Ensure(), (StoreStatus{.Version = 4, .Created = true, .Upgraded = false}));

    EXPECT_EQ(Labels(), Concat({"lock", "read version"}, Concat(EveryVersion, {"set version"})));
    // The first connection only looked for the database.
    EXPECT_EQ(Kinds()[0], Kind::Open);
    EXPECT_EQ(Kinds()[1], Kind::Close);
    EXPECT_EQ(sql_.Count(Kind::Commit), 1U);
    EXPECT_EQ(sql_.Count(Kind::Rollback), 0U);
}

struct VersionCase {
    std::optional<std::int64_t> Stored;
    std::vector<std::string> Applied;
    bool Created;
    bool Upgraded;
};

void PrintTo(const VersionCase& version, std::ostream* out) {
    if (version.Stored) {
        *out << "version " << *version.Stored;
    } else {
        *out << "no version";
    }
}

class StoredVersionTest : public MonitorStoreEnsureTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(StoredVersionTest, OnlyTheVersionsAfterTheStoredOneAreAppliedAndTheVersionIsAlwaysSet) {
    const VersionCase& version = GetParam();
    sql_.Answer(VersionFragment, IntRows({version.Stored}));

    EXPECT_EQ(Ensure(), (StoreStatus{.Version = 4, .Created = version.Created, .Upgraded = version.Upgraded}));

    EXPECT_EQ(Labels(), Concat({"lock", "read version"}, Concat(version.Applied, {"set version"})));
    EXPECT_EQ(sql_.Count(Kind::Commit), 1U);
}

INSTANTIATE_TEST_SUITE_P(Versions, StoredVersionTest,
                         ::testing::Values(VersionCase{std::nullopt, EveryVersion, true, false},
                                           VersionCase{1, {"v2 alerts", "v3 queries", "v4 inventory"}, false, true},
                                           VersionCase{2, {"v3 queries", "v4 inventory"}, false, true},
                                           VersionCase{3, {"v4 inventory"}, false, true},
                                           VersionCase{4, {}, false, false}));

TEST_F(MonitorStoreEnsureTest, AStoreOfANewerVersionIsLeftAsItIs) {
    sql_.Answer(VersionFragment, IntRows({5}));

    const std::optional<MonitorException> failure = EnsureFails();

    ASSERT_TRUE(failure);
    EXPECT_STREQ(failure->what(),
                 "The history store in Shop was made by a newer Wrenhold (version 5). Update Wrenhold to use it.");
    EXPECT_FALSE(failure->Inner());
    EXPECT_EQ(Labels(), (std::vector<std::string>{"lock", "read version"}));
    ExpectRolledBack();
}

TEST_F(MonitorStoreEnsureTest, AVersionTableWithoutRowsReadsAsNoStoreAndFailsOnItsFirstTable) {
    // MAX over no rows is NULL, as for no table at all: version 1 runs again and meets its own table.
    sql_.Fail("CREATE TABLE wrenhold.StoreVersion",
              SqlError(2714, "There is already an object named 'StoreVersion' in the database."));

    const std::optional<MonitorException> failure = EnsureFails();

    ASSERT_TRUE(failure);
    EXPECT_STREQ(failure->what(),
                 "Could not make the history store in Shop: There is already an object named 'StoreVersion' in the "
                 "database. The sign-in needs to be able to create a schema and tables there, as db_owner can.");
    EXPECT_EQ(InnerNumber(*failure), 2714);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"lock", "read version", "v1 schema", "v1 tables"}));
    ExpectRolledBack();
}

class LockStatusTest : public MonitorStoreEnsureTest, public ::testing::WithParamInterface<std::optional<std::int64_t>> {};

TEST_P(LockStatusTest, ALockThatWasNotGrantedStopsBeforeAnythingIsReadOrMade) {
    sql_.Answer(LockFragment, IntRows({GetParam()}));

    const std::optional<MonitorException> failure = EnsureFails();

    ASSERT_TRUE(failure);
    EXPECT_STREQ(failure->what(),
                 "Could not make the history store in Shop: another Wrenhold is making it and did not finish within a "
                 "minute. Run again when it has.");
    EXPECT_FALSE(failure->Inner());
    EXPECT_EQ(Labels(), std::vector<std::string>{"lock"});
    ExpectRolledBack();
}

// sp_getapplock: -1 timed out, -2 cancelled, -3 chosen as a deadlock victim, -999 any other failure.
INSTANTIATE_TEST_SUITE_P(NotGranted, LockStatusTest, ::testing::Values(-1, -2, -3, -999, std::nullopt));

TEST_F(MonitorStoreEnsureTest, ALockGrantedAtOnceOrAfterWaitingLetsTheMigrationRun) {
    for (const std::int64_t status : {0, 1}) {
        ScriptedSqlService sql;
        sql.Answer(LockFragment, IntRows({status}));
        sql.Answer(VersionFragment, IntRows({4}));
        const MonitorStore store(sql, ShopTarget);
        EXPECT_EQ(runtime_.RunSync(store.EnsureAsync({})), (StoreStatus{.Version = 4}));
        EXPECT_EQ(sql.Count(Kind::Commit), 1U) << "status " << status;
    }
}

struct SqlFailureCase {
    std::string Name;
    std::function<void(ScriptedSqlService&)> Script;
    std::string Message;
    int Number;
};

void PrintTo(const SqlFailureCase& failure, std::ostream* out) { *out << failure.Name; }

class SqlFailureTest : public MonitorStoreEnsureTest, public ::testing::WithParamInterface<SqlFailureCase> {};

TEST_P(SqlFailureTest, SqlServerErrorsAreWordedForWhereTheyHappened) {
    GetParam().Script(sql_);

    const std::optional<MonitorException> failure = EnsureFails();

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->what(), GetParam().Message);
    EXPECT_EQ(InnerNumber(*failure), GetParam().Number);
    EXPECT_EQ(sql_.Count(Kind::Commit), 0U);
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

const std::string OwnerHint = " The sign-in needs to be able to create a schema and tables there, as db_owner can.";
const std::string Timeout60 =
    "SQL Server did not answer within 60000 ms. Check that the server is reachable and not overloaded, then try again.";

INSTANTIATE_TEST_SUITE_P(
    Where, SqlFailureTest,
    ::testing::Values(
        // The first open only looks for the database; its other errors are reported by the second.
        SqlFailureCase{"LoginFailed",
                       [](ScriptedSqlService& sql) {
                           sql.FailOpen("Shop", SqlError(18456, "Login failed for user 'monitor'."), 2);
                       },
                       "Could not open the history store, Shop on sql.example.test: Login failed for user 'monitor'.",
                       18456},
        SqlFailureCase{"StillMissingAfterBeingMade",
                       [](ScriptedSqlService& sql) {
                           sql.FailOpen("Shop", SqlError(4060, "Cannot open database \"Shop\" requested by the login."),
                                        2);
                       },
                       "Could not open the history store, Shop on sql.example.test: Cannot open database \"Shop\" "
                       "requested by the login.",
                       4060},
        SqlFailureCase{"OpenTimedOut",
                       [](ScriptedSqlService& sql) {
                           sql.FailOpen("Shop", std::make_exception_ptr(sql::SqlTimeoutException(60s)), 2);
                       },
                       "Could not open the history store, Shop on sql.example.test: " + Timeout60, 0},
        SqlFailureCase{"NotAllowedToMakeTheDatabase",
                       [](ScriptedSqlService& sql) {
                           sql.FailOpen("Shop", SqlError(4060));
                           sql.Fail("CREATE DATABASE", SqlError(262, "CREATE DATABASE permission denied in database "
                                                                     "'master'."));
                       },
                       "Could not make the history store, Shop on sql.example.test: CREATE DATABASE permission denied "
                       "in database 'master'. Make the database first, then run again.",
                       262},
        SqlFailureCase{"MasterCannotBeOpened",
                       [](ScriptedSqlService& sql) {
                           sql.FailOpen("Shop", SqlError(4060));
                           sql.FailOpen("master", SqlError(18456, "Login failed for user 'monitor'."));
                       },
                       "Could not make the history store, Shop on sql.example.test: Login failed for user 'monitor'. "
                       "Make the database first, then run again.",
                       18456},
        SqlFailureCase{"LockTimedOut",
                       [](ScriptedSqlService& sql) {
                           sql.Fail(LockFragment, std::make_exception_ptr(sql::SqlTimeoutException(75s)));
                       },
                       "Could not make the history store in Shop: SQL Server did not answer within 75000 ms. Check "
                       "that the server is reachable and not overloaded, then try again." +
                           OwnerHint,
                       0},
        SqlFailureCase{"NoRightToMakeTheSchema",
                       [](ScriptedSqlService& sql) {
                           sql.Fail("CREATE SCHEMA", SqlError(2760, "The specified schema name \"wrenhold\" either does "
                                                                    "not exist or you do not have permission to use "
                                                                    "it."));
                       },
                       "Could not make the history store in Shop: The specified schema name \"wrenhold\" either does "
                       "not exist or you do not have permission to use it." +
                           OwnerHint,
                       2760},
        // Only a read says that the store was not made; while making it, a missing object is a fault.
        SqlFailureCase{"MissingObjectInAMigration",
                       [](ScriptedSqlService& sql) {
                           sql.Fail("wrenhold.QueryStat", SqlError(208, "Invalid object name 'wrenhold.HealthCheck'."));
                       },
                       "Could not make the history store in Shop: Invalid object name 'wrenhold.HealthCheck'." +
                           OwnerHint,
                       208},
        SqlFailureCase{"QuotedValuesAreLeftOut",
                       [](ScriptedSqlService& sql) {
                           sql.Fail("UPDATE wrenhold.StoreVersion",
                                    SqlError(2627, "Violation of PRIMARY KEY constraint 'PK_X'. The duplicate key value "
                                                   "is (ann@example.org). The statement has been terminated."));
                       },
                       "Could not make the history store in Shop: Violation of PRIMARY KEY constraint 'PK_X'. The "
                       "duplicate key value is (...). The statement has been terminated." +
                           OwnerHint,
                       2627}),
    [](const ::testing::TestParamInfo<SqlFailureCase>& testParam) { return testParam.param.Name; });

TEST_F(MonitorStoreEnsureTest, AnErrorInBeginningTheTransactionPassesUnchanged) {
    sql_.FailBegin(SqlError(3906, "Failed to update database \"Shop\" because the database is read-only."));

    try {
        static_cast<void>(Ensure());
        ADD_FAILURE() << "EnsureAsync succeeded";
    } catch (const MonitorException& failure) {
        ADD_FAILURE() << "The error was reworded: " << failure.what();
    } catch (const sql::SqlException& failure) {
        EXPECT_EQ(failure.Number(), 3906);
    }
    EXPECT_EQ(sql_.Statements().size(), 0U);
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

// Failures that are not SQL Server's go through every step as they are: the store's caller must see
// its own cancellation, and a missing password so that it can ask for it.
struct PassingCase {
    std::string Name;
    std::function<void(ScriptedSqlService&, std::exception_ptr)> Script;
};

void PrintTo(const PassingCase& passing, std::ostream* out) { *out << passing.Name; }

// Test names show where the failure comes and which one it is, as the generated names do.
void PrintTo(const std::tuple<PassingCase, std::exception_ptr>& passing, std::ostream* out) {
    PrintTo(std::get<0>(passing), out);
    try {
        std::rethrow_exception(std::get<1>(passing));
    } catch (const core::OperationCanceledException&) {
        *out << "Cancelled";
    } catch (const SqlPasswordRequiredException&) {
        *out << "PasswordRequired";
    } catch (...) {
        *out << "OtherFailure";
    }
}

class PassingFailureTest : public MonitorStoreEnsureTest,
                           public ::testing::WithParamInterface<std::tuple<PassingCase, std::exception_ptr>> {};

TEST_P(PassingFailureTest, CancellationAndAMissingPasswordPassUnchanged) {
    const auto& [where, failure] = GetParam();
    where.Script(sql_, failure);
    const std::exception* original = nullptr;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& thrown) {
        original = &thrown;
    }

    try {
        static_cast<void>(Ensure());
        ADD_FAILURE() << "EnsureAsync succeeded";
    } catch (const std::exception& thrown) {
        EXPECT_EQ(&thrown, original) << "got instead: " << thrown.what();
    }
    EXPECT_EQ(sql_.Count(Kind::Commit), 0U);
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

const std::vector<PassingCase> PassingPlaces{
    {"FirstOpen", [](ScriptedSqlService& sql, std::exception_ptr failure) { sql.FailOpen("Shop", failure); }},
    {"MasterOpen",
     [](ScriptedSqlService& sql, std::exception_ptr failure) {
         sql.FailOpen("Shop", SqlError(4060));
         sql.FailOpen("master", failure);
     }},
    {"MakeDatabase",
     [](ScriptedSqlService& sql, std::exception_ptr failure) {
         sql.FailOpen("Shop", SqlError(4060));
         sql.Fail("CREATE DATABASE", failure);
     }},
    {"StoreOpen",
     [](ScriptedSqlService& sql, std::exception_ptr failure) {
         sql.FailOpen("Shop", SqlError(18456));
         sql.FailOpen("Shop", failure);
     }},
    {"Begin", [](ScriptedSqlService& sql, std::exception_ptr failure) { sql.FailBegin(failure); }},
    {"Lock", [](ScriptedSqlService& sql, std::exception_ptr failure) { sql.Fail(LockFragment, failure); }},
    {"ReadVersion", [](ScriptedSqlService& sql, std::exception_ptr failure) { sql.Fail(VersionFragment, failure); }},
    {"Migration", [](ScriptedSqlService& sql, std::exception_ptr failure) { sql.Fail("wrenhold.QueryStat", failure); }},
    {"SetVersion",
     [](ScriptedSqlService& sql, std::exception_ptr failure) { sql.Fail("UPDATE wrenhold.StoreVersion", failure); }},
};

INSTANTIATE_TEST_SUITE_P(
    Everywhere, PassingFailureTest,
    ::testing::Combine(
        ::testing::ValuesIn(PassingPlaces),
        ::testing::Values(std::make_exception_ptr(core::OperationCanceledException()),
                          std::make_exception_ptr(SqlPasswordRequiredException("sql.example.test", "monitor", true)))),
    [](const auto& testParam) {
        return std::get<0>(testParam.param).Name + (testParam.index % 2 == 0 ? "Cancelled" : "PasswordRequired");
    });

}  // namespace
}  // namespace wrenhold::monitor::testing
