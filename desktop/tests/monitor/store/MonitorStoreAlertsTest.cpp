#include "monitor/store/MonitorStore.h"

#include "core/runtime/OperationCanceledException.h"
#include "monitor/store/StoreTesting.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace wrenhold::monitor::testing {
namespace {

using namespace std::chrono_literals;
using alerts::AlertRule;
using alerts::AlertState;
using Kind = SqlCall::Kind;
using Clock = std::chrono::system_clock;
using Cell = sql::SqlReader::Cell;

constexpr const char* AlertFragment = "FROM wrenhold.Alert";

Clock::time_point At(int hour, int minute, int millisecond = 0) {
    using namespace std::chrono;
    return sys_days{2026y / December / 17} + hours{hour} + minutes{minute} + milliseconds{millisecond};
}

Cell Time(Clock::time_point utc) { return std::chrono::time_point_cast<sql::SqlTicks>(utc); }

// Rows as the alert queries give them, in their column order.
sql::SqlReader AlertRows(std::vector<std::vector<Cell>> rows) {
    return sql::SqlReader({"AlertKey", "ServerKey", "Server", "Database", "Name", "Rule", "State", "WorstState",
                           "Message", "FiredUtc", "UpdatedUtc", "LastSentUtc", "ResolvedUtc"},
                          std::move(rows));
}

const std::vector<Cell> OpenRow{std::string("0F8FAD5B-D9CB-469F-A165-70867728950E"),
                                std::string("sql01|Sales"),
                                std::string("sql01.example.test"),
                                std::string("Sales"),
                                std::string("Sales database"),
                                std::int64_t{18},
                                std::int64_t{2},
                                std::int64_t{4},
                                std::string("Down: no answer in 10 s."),
                                Time(At(5, 0, 125)),
                                Time(At(5, 10)),
                                Time(At(5, 5)),
                                std::monostate{}};

const std::vector<Cell> ResolvedRow{std::string("7c9e6679-7425-40de-944b-e07fc1f90ae7"),
                                    std::string("web|shop"),
                                    std::string("shop.example.test"),
                                    std::string(""),
                                    std::string("Shop"),
                                    std::int64_t{19},
                                    std::int64_t{0},
                                    std::int64_t{1},
                                    std::string("Slow."),
                                    Time(At(4, 0)),
                                    Time(At(4, 30)),
                                    Time(At(4, 1)),
                                    Time(At(4, 30, 999))};

const AlertState OpenAlert{.Key = "0f8fad5b-d9cb-469f-a165-70867728950e",
                           .ServerKey = "sql01|Sales",
                           .ServerName = "Sales database",
                           .Server = "sql01.example.test",
                           .Database = "Sales",
                           .Rule = AlertRule::Down,
                           .State = HealthState::Critical,
                           .WorstState = HealthState::Failed,
                           .Message = "Down: no answer in 10 s.",
                           .FiredUtc = At(5, 0, 125),
                           .UpdatedUtc = At(5, 10),
                           .LastSentUtc = At(5, 5),
                           .ResolvedUtc = std::nullopt};

const AlertState ResolvedAlert{.Key = "7c9e6679-7425-40de-944b-e07fc1f90ae7",
                               .ServerKey = "web|shop",
                               .ServerName = "Shop",
                               .Server = "shop.example.test",
                               .Database = "",
                               .Rule = AlertRule::Slow,
                               .State = HealthState::Ok,
                               .WorstState = HealthState::Warning,
                               .Message = "Slow.",
                               .FiredUtc = At(4, 0),
                               .UpdatedUtc = At(4, 30),
                               .LastSentUtc = At(4, 1),
                               .ResolvedUtc = At(4, 30, 999)};

class MonitorStoreAlertsTest : public StoreFixture {
protected:
    std::vector<AlertState> OpenAlerts() { return runtime_.RunSync(store_.OpenAlertsAsync({})); }
    std::vector<AlertState> Alerts(Clock::time_point from, std::int32_t most) {
        return runtime_.RunSync(store_.AlertsAsync(from, most, {}));
    }

    // The one statement of a read: outside any transaction, on one connection that was closed.
    SqlCall TheRead() const {
        EXPECT_EQ(sql_.Count(Kind::Open), 1U);
        EXPECT_EQ(sql_.Count(Kind::Begin), 0U);
        EXPECT_EQ(sql_.OpenConnections(), 0);
        const std::vector<SqlCall> statements = sql_.Statements();
        EXPECT_EQ(statements.size(), 1U);
        if (statements.empty()) return {};
        EXPECT_FALSE(statements[0].InTransaction);
        EXPECT_EQ(statements[0].Timeout, 60s);
        return statements[0];
    }

    MonitorStore store_{sql_, ShopTarget};
};

TEST_F(MonitorStoreAlertsTest, OpenAlertsAreReadColumnByColumnOldestFirst) {
    sql_.Answer(AlertFragment, AlertRows({OpenRow, ResolvedRow}));

    EXPECT_EQ(OpenAlerts(), (std::vector<AlertState>{OpenAlert, ResolvedAlert}));

    const SqlCall read = TheRead();
    EXPECT_TRUE(read.Parameters.empty());
    EXPECT_NE(read.Text.find("WHERE ResolvedUtc IS NULL\nORDER BY FiredUtc;"), std::string::npos) << read.Text;
}

struct LimitCase {
    std::int32_t Most;
    std::int64_t Sent;
};

void PrintTo(const LimitCase& limit, std::ostream* out) { *out << "limit " << limit.Most; }

class AlertLimitTest : public MonitorStoreAlertsTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(AlertLimitTest, RecentAlertsAskForTheRowLimitOfAtLeastOneAndTheStartTime) {
    sql_.Answer(AlertFragment, AlertRows({ResolvedRow}));
    const Clock::time_point from = At(3, 59, 500) + 123456ns;

    EXPECT_EQ(Alerts(from, GetParam().Most), std::vector<AlertState>{ResolvedAlert});

    const SqlCall read = TheRead();
    EXPECT_NE(read.Text.find("SELECT TOP (?)"), std::string::npos) << read.Text;
    EXPECT_NE(read.Text.find("WHERE FiredUtc >= ? OR ResolvedUtc IS NULL\nORDER BY FiredUtc DESC;"), std::string::npos)
        << read.Text;
    ASSERT_EQ(read.Parameters.size(), 2U);
    EXPECT_EQ(read.Parameters[0].Type(), sql::SqlType::Int);
    EXPECT_EQ(std::get<std::int64_t>(read.Parameters[0].Get()), GetParam().Sent);
    EXPECT_EQ(read.Parameters[1].Type(), sql::SqlType::DateTime2);
    // datetime2 keeps 100 ns steps; the finer rest of the start time is dropped.
    EXPECT_EQ(std::get<sql::SqlDateTime>(read.Parameters[1].Get()), std::chrono::floor<sql::SqlTicks>(from));
    EXPECT_EQ(std::get<sql::SqlDateTime>(read.Parameters[1].Get()).time_since_epoch() % std::chrono::seconds(1), sql::SqlTicks(5'001'234));
}

INSTANTIATE_TEST_SUITE_P(Limits, AlertLimitTest,
                         ::testing::Values(LimitCase{0, 1}, LimitCase{-5, 1}, LimitCase{1, 1}, LimitCase{250, 250}));

struct ReadFailureCase {
    std::string Name;
    std::function<void(ScriptedSqlService&)> Script;
    std::string OpenMessage;    // OpenAlertsAsync's
    std::string RecentMessage;  // AlertsAsync's
    int Number;
};

void PrintTo(const ReadFailureCase& failure, std::ostream* out) { *out << failure.Name; }

class AlertReadFailureTest : public MonitorStoreAlertsTest, public ::testing::WithParamInterface<ReadFailureCase> {};

TEST_P(AlertReadFailureTest, SqlServerErrorsOfAReadAreWordedForIt) {
    GetParam().Script(sql_);
    const std::optional<MonitorException> open = MonitorFailure([&] { static_cast<void>(OpenAlerts()); });
    const std::optional<MonitorException> recent = MonitorFailure([&] { static_cast<void>(Alerts(At(0, 0), 10)); });

    ASSERT_TRUE(open && recent);
    EXPECT_EQ(open->what(), GetParam().OpenMessage);
    EXPECT_EQ(recent->what(), GetParam().RecentMessage);
    EXPECT_EQ(InnerNumber(*open), GetParam().Number);
    EXPECT_EQ(InnerNumber(*recent), GetParam().Number);
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

const std::string NotMade = "The history store in Shop has not been made yet.";

INSTANTIATE_TEST_SUITE_P(
    Errors, AlertReadFailureTest,
    ::testing::Values(
        ReadFailureCase{"NoAlertTable",
                        [](ScriptedSqlService& sql) {
                            sql.Fail(AlertFragment, SqlError(208, "Invalid object name 'wrenhold.Alert'."));
                        },
                        NotMade, NotMade, 208},
        ReadFailureCase{"NoSuchColumn",
                        [](ScriptedSqlService& sql) {
                            sql.Fail(AlertFragment, SqlError(207, "Invalid column name 'WorstState'."));
                        },
                        "Could not read the open alerts in the history store: Invalid column name 'WorstState'.",
                        "Could not read the alerts in the history store: Invalid column name 'WorstState'.", 207},
        ReadFailureCase{"OtherError",
                        [](ScriptedSqlService& sql) {
                            sql.Fail(AlertFragment, SqlError(245, "Conversion failed when converting the nvarchar "
                                                                  "value 'card-4111' to data type int."));
                        },
                        "Could not read the open alerts in the history store: Conversion failed when converting the "
                        "nvarchar value '...' to data type int.",
                        "Could not read the alerts in the history store: Conversion failed when converting the "
                        "nvarchar value '...' to data type int.",
                        245},
        ReadFailureCase{"CannotOpen",
                        [](ScriptedSqlService& sql) { sql.FailOpen("Shop", SqlError(4060, "Cannot open database."), 2); },
                        "Could not open the history store, Shop on sql.example.test: Cannot open database.",
                        "Could not open the history store, Shop on sql.example.test: Cannot open database.", 4060}),
    [](const ::testing::TestParamInfo<ReadFailureCase>& testParam) { return testParam.param.Name; });

TEST_F(MonitorStoreAlertsTest, CancellationOfAReadPassesUnchanged) {
    sql_.Fail(AlertFragment, std::make_exception_ptr(core::OperationCanceledException()));

    EXPECT_THROW(static_cast<void>(OpenAlerts()), core::OperationCanceledException);
    EXPECT_THROW(static_cast<void>(Alerts(At(0, 0), 10)), core::OperationCanceledException);
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

// No SQL Server runs here: each clause that decides which alerts are listed is looked for in the
// text the store sends, laid out on one line.
TEST_F(MonitorStoreAlertsTest, EachAlertReadHoldsTheClausesThatChooseTheAlertsShown) {
    struct Clause {
        bool Recent;           // the last day's alerts; else the open alerts
        const char* Fragment;  // white space as one space
        const char* Guards;    // what a user would see go wrong without it
    };
    const Clause clauses[] = {
        {false, "WHERE ResolvedUtc IS NULL", "resolved alerts would be listed as open"},
        {false, "ORDER BY FiredUtc;", "the open alerts would not be listed oldest first"},
        {true, "SELECT TOP (?)", "every alert ever fired would be read, not the newest"},
        {true, "WHERE FiredUtc >= ?", "alerts older than the last day would be listed"},
        {true, "OR ResolvedUtc IS NULL", "an alert still open would drop off once it fired over a day ago"},
        {true, "ORDER BY FiredUtc DESC", "the oldest alerts would be kept and listed first"},
    };
    static_cast<void>(OpenAlerts());
    static_cast<void>(Alerts(At(0, 0), 10));
    const std::vector<SqlCall> statements = sql_.Statements();
    ASSERT_EQ(statements.size(), 2U);

    for (const Clause& clause : clauses) {
        const std::string text = OneLine(statements[clause.Recent ? 1 : 0].Text);
        EXPECT_NE(text.find(clause.Fragment), std::string::npos)
            << "Without \"" << clause.Fragment << "\", " << clause.Guards << ":\n" << text;
    }
}

// The column names that are SQL keywords, which every statement writes in square brackets.
const std::set<std::string> KeywordColumns{"Server", "Database", "Name", "Version", "State", "Rule", "Value", "Text"};

std::vector<std::string> UnbracketedKeywords(const std::string& text) {
    std::vector<std::string> found;
    const auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    for (std::size_t i = 0; i < text.size();) {
        if (!isWord(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isWord(text[end])) ++end;
        const std::string word = text.substr(i, end - i);
        const bool bracketed = i > 0 && text[i - 1] == '[' && end < text.size() && text[end] == ']';
        if (KeywordColumns.contains(word) && !bracketed) found.push_back(word);
        i = end;
    }
    return found;
}

TEST_F(MonitorStoreAlertsTest, EveryStatementWritesTheKeywordColumnsInBrackets) {
    sql_.FailOpen("Shop", SqlError(4060));
    sql_.Answer("sp_getapplock", IntRows({0}));
    runtime_.RunSync(store_.EnsureAsync({}));
    static_cast<void>(OpenAlerts());
    static_cast<void>(Alerts(At(0, 0), 10));

    const std::vector<SqlCall> statements = sql_.Statements();
    ASSERT_EQ(statements.size(), 11U);
    for (const SqlCall& statement : statements) {
        EXPECT_EQ(UnbracketedKeywords(statement.Text), std::vector<std::string>{}) << statement.Text;
    }
}

}  // namespace
}  // namespace wrenhold::monitor::testing
