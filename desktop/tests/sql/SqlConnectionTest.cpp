#include "sql/SqlConnection.h"

#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "sql/SqlException.h"
#include "sql/SqlTimeoutException.h"
#include "sql/SilentServer.h"
#include "sql/SqliteOdbc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace wrenhold::sql {
namespace {

using namespace std::chrono_literals;
using core::CancelSource;
using core::CancelToken;
using core::OperationCanceledException;

// A statement that never ends by itself: it counts for ever.
constexpr const char* EndlessQuery =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c";

// How soon a stopped statement or open must end. The statement and the hanging open never end by
// themselves, so only a stop that works ends them at all; the room is for a busy machine.
constexpr auto Promptly = 3s;

class SqlConnectionTest : public ::testing::Test {
protected:
    SqlConnectionTest()
        : connection_(runtime_.RunSync(
              SqlConnection::OpenAsync(runtime_, database_.ConnectionString(), std::nullopt, std::nullopt, CancelToken::None()))) {}

    std::int64_t Execute(SqlCommand command) {
        return runtime_.RunSync(connection_.ExecuteAsync(std::move(command), CancelToken::None()));
    }
    SqlReader Query(SqlCommand command) {
        return runtime_.RunSync(connection_.QueryAsync(std::move(command), CancelToken::None()));
    }
    std::int64_t CountRows(const std::string& table) {
        SqlReader reader = Query({"SELECT count(*) AS n FROM " + table, {}});
        EXPECT_TRUE(reader.Read());
        return reader.GetInt64(0);
    }

    testing::SqliteDatabase database_;
    core::Runtime runtime_;
    SqlConnection connection_;
};

SqlDateTime At(int y, unsigned m, unsigned d, int hour, int minute, int second, int millisecond) {
    using namespace std::chrono;
    return SqlDateTime{sys_days{year{y} / month{m} / day{d}}} + hours{hour} + minutes{minute} + seconds{second} +
           milliseconds{millisecond};
}

TEST_F(SqlConnectionTest, ParametersOfEveryTypeRoundTripAndSoDoTheirNulls) {
    Execute({"CREATE TABLE t (i INTEGER, b BIGINT, ti TINYINT, bt BIT, s NVARCHAR(40), d DATETIME, f FLOAT, "
             "v VARBINARY(16))",
             {}});
    const SqlDateTime when = At(2026, 12, 17, 4, 30, 59, 123);
    const SqlBytes bytes{0x00, 0xFF, 0x10, 0x00, 0x7F};
    const std::string insert = "INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    EXPECT_EQ(Execute({insert,
                       {SqlParameter::Int(-2147483647 - 1), SqlParameter::BigInt(9007199254740993LL),
                        SqlParameter::TinyInt(255), SqlParameter::Bit(true), SqlParameter::NVarChar("plain", 40),
                        SqlParameter::DateTime2(when), SqlParameter::Float(-1.5e-300),
                        SqlParameter::VarBinary(bytes, 16)}}),
              1);
    EXPECT_EQ(Execute({insert,
                       {SqlParameter::Int(std::nullopt), SqlParameter::BigInt(std::nullopt),
                        SqlParameter::TinyInt(std::nullopt), SqlParameter::Bit(std::nullopt),
                        SqlParameter::NVarChar(std::nullopt, 40), SqlParameter::DateTime2(std::nullopt),
                        SqlParameter::Float(std::nullopt), SqlParameter::VarBinary(std::nullopt, 16)}}),
              1);

    SqlReader reader = Query({"SELECT i, b, ti, bt, s, d, f, v FROM t ORDER BY i IS NULL", {}});
    ASSERT_EQ(reader.FieldCount(), 8U);
    EXPECT_EQ(reader.GetName(4), "s");
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(reader.GetInt32(0), -2147483647 - 1);
    EXPECT_EQ(reader.GetInt64(1), 9007199254740993LL);
    EXPECT_EQ(reader.GetByte(2), 255);
    EXPECT_TRUE(reader.GetBoolean(3));
    EXPECT_EQ(reader.GetString(4), "plain");
    EXPECT_EQ(reader.GetDateTime(5), when);
    EXPECT_DOUBLE_EQ(reader.GetDouble(6), -1.5e-300);
    EXPECT_EQ(reader.GetBytes(7), bytes);
    ASSERT_TRUE(reader.Read());
    for (std::size_t column = 0; column < 8; ++column) EXPECT_TRUE(reader.IsNull(column)) << column;
    EXPECT_THROW(static_cast<void>(reader.GetInt32(0)), SqlException);
    EXPECT_FALSE(reader.Read());
}

TEST_F(SqlConnectionTest, GettersRefuseAnotherKindAndOutOfRangeValues) {
    Execute({"CREATE TABLE t (i INTEGER, s NVARCHAR(10))", {}});
    Execute({"INSERT INTO t VALUES (?, ?)", {SqlParameter::BigInt(300), SqlParameter::NVarChar("x", 10)}});
    SqlReader reader = Query({"SELECT i, s FROM t", {}});
    EXPECT_THROW(static_cast<void>(reader.GetInt64(0)), SqlException);  // before the first Read
    ASSERT_TRUE(reader.Read());
    EXPECT_THROW(static_cast<void>(reader.GetByte(0)), SqlException);
    EXPECT_THROW(static_cast<void>(reader.GetString(0)), SqlException);
    EXPECT_THROW(static_cast<void>(reader.GetInt64(1)), SqlException);
    EXPECT_THROW(static_cast<void>(reader.GetInt64(2)), SqlException);
}

TEST_F(SqlConnectionTest, LongAndNonAsciiTextsRoundTrip) {
    Execute({"CREATE TABLE t (n INTEGER, s NVARCHAR)", {}});
    std::string longText;
    for (int i = 0; i < 20000; ++i) longText += "x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\xA6";  // x é € and a bird, 5 UTF-16 units
    const std::vector<std::string> texts{
        "", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xF0\x9F\x98\x80", longText};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Execute({"INSERT INTO t VALUES (?, ?)",
                 {SqlParameter::Int(static_cast<std::int32_t>(i)), SqlParameter::NVarChar(texts[i], 0)}});
    }
    SqlReader reader = Query({"SELECT s FROM t ORDER BY n", {}});
    for (const std::string& text : texts) {
        ASSERT_TRUE(reader.Read());
        EXPECT_EQ(reader.GetString(0), text);
    }
}

TEST_F(SqlConnectionTest, AValueLongerThanItsLengthFailsBeforeItRuns) {
    Execute({"CREATE TABLE t (s NVARCHAR(3))", {}});
    try {
        Execute({"INSERT INTO t VALUES (?)", {SqlParameter::NVarChar("\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 3)}});
        FAIL() << "no exception";
    } catch (const SqlException& e) {
        EXPECT_EQ(e.State(), "22001");
    }
    EXPECT_EQ(CountRows("t"), 0);
}

TEST_F(SqlConnectionTest, AValueThatLooksLikeSqlIsStoredVerbatim) {
    Execute({"CREATE TABLE t (s NVARCHAR(100))", {}});
    const std::string hostile = "x'); DROP TABLE t; --";
    Execute({"INSERT INTO t VALUES (?)", {SqlParameter::NVarChar(hostile, 100)}});
    SqlReader reader = Query({"SELECT s FROM t WHERE s = ?", {SqlParameter::NVarChar(hostile, 100)}});
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(reader.GetString(0), hostile);
    EXPECT_EQ(CountRows("t"), 1);
}

TEST_F(SqlConnectionTest, TransactionsCommitRollBackAndRollBackWhenDropped) {
    Execute({"CREATE TABLE t (i INTEGER)", {}});
    const auto insert = [this](std::int32_t value) {
        Execute({"INSERT INTO t VALUES (?)", {SqlParameter::Int(value)}});
    };
    {
        const auto transaction = runtime_.RunSync(connection_.BeginTransactionAsync(CancelToken::None()));
        insert(1);
        runtime_.RunSync(transaction->CommitAsync(CancelToken::None()));
    }
    {
        const auto transaction = runtime_.RunSync(connection_.BeginTransactionAsync(CancelToken::None()));
        insert(2);
        runtime_.RunSync(transaction->RollbackAsync(CancelToken::None()));
    }
    {
        const auto transaction = runtime_.RunSync(connection_.BeginTransactionAsync(CancelToken::None()));
        insert(3);
    }
    insert(4);  // back in automatic commits
    SqlReader reader = Query({"SELECT i FROM t ORDER BY i", {}});
    std::vector<std::int32_t> kept;
    while (reader.Read()) kept.push_back(reader.GetInt32(0));
    EXPECT_EQ(kept, (std::vector<std::int32_t>{1, 4}));
}

TEST_F(SqlConnectionTest, AFailingStatementCarriesTheDriversStateNumberAndMessage) {
    try {
        Execute({"SELECT * FROM missing_table", {}});
        FAIL() << "no exception";
    } catch (const SqlException& e) {
        EXPECT_EQ(e.State(), "HY000");
        EXPECT_EQ(e.Number(), 1);  // SQLite's SQLITE_ERROR
        EXPECT_NE(std::string(e.what()).find("no such table: missing_table"), std::string::npos) << e.what();
    }
}

TEST_F(SqlConnectionTest, ServerVersionIsTheDriversVersionString) {
    EXPECT_TRUE(connection_.ServerVersion().starts_with("3.")) << connection_.ServerVersion();
}

TEST_F(SqlConnectionTest, TheCallerCancelsALongStatementPromptly) {
    CancelSource caller;
    caller.CancelAfter(50ms);
    const auto start = std::chrono::steady_clock::now();
    try {
        runtime_.RunSync(connection_.QueryAsync({EndlessQuery, {}, 0ms}, caller.Token()));
        FAIL() << "no exception";
    } catch (const SqlTimeoutException&) {
        FAIL() << "the caller's cancellation was taken for a time limit";
    } catch (const OperationCanceledException& e) {
        EXPECT_EQ(e.Token(), caller.Token());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, Promptly);
    // The statement itself stopped: the connection takes the next one at once.
    const auto next = std::chrono::steady_clock::now();
    EXPECT_EQ(CountRows("sqlite_master"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - next, Promptly);
}

TEST_F(SqlConnectionTest, ATimeLimitEndsALongStatementAsATimeout) {
    const auto start = std::chrono::steady_clock::now();
    try {
        runtime_.RunSync(connection_.QueryAsync({EndlessQuery, {}, 50ms}, CancelToken::None()));
        FAIL() << "no exception";
    } catch (const SqlTimeoutException& e) {
        EXPECT_EQ(e.Limit(), 50ms);
        EXPECT_EQ(e.State(), "HYT00");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, Promptly);
    const auto next = std::chrono::steady_clock::now();
    EXPECT_EQ(CountRows("sqlite_master"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - next, Promptly);
}

TEST(SqlConnectionOpenTest, AnUnknownDriverFailsWithTheDriverManagersWords) {
    testing::OdbcTestDrivers::Instance().WriteDrivers();
    core::Runtime runtime;
    try {
        runtime.RunSync(SqlConnection::OpenAsync(runtime, "Driver={No Such Driver};", std::nullopt, std::nullopt, CancelToken::None()));
        FAIL() << "no exception";
    } catch (const SqlException& e) {
        EXPECT_FALSE(e.State().empty());
        EXPECT_NE(std::string(e.what()).find("No Such Driver"), std::string::npos) << e.what();
    }
}

TEST(SqlConnectionOpenTest, AnAlreadyCancelledOpenDoesNotConnect) {
    const testing::SqliteDatabase database;
    core::Runtime runtime;
    CancelSource caller;
    caller.Cancel();
    EXPECT_THROW(runtime.RunSync(SqlConnection::OpenAsync(runtime, database.ConnectionString(), std::nullopt, std::nullopt, caller.Token())),
                 OperationCanceledException);
}

TEST(SqlConnectionOpenTest, TheCallerCancelsAnOpenThatHangsPromptly) {
    core::Runtime runtime;  // made first, ended last: it waits for the abandoned open, which ends
    const testing::SilentServer server;  // when this server closes and resets its connections
    const std::string connectionString = "Driver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so;Server=127.0.0.1;Port=" +
                                         std::to_string(server.Port()) + ";Database=master;TDS_Version=7.4;";
    CancelSource caller;
    caller.CancelAfter(50ms);
    const auto start = std::chrono::steady_clock::now();
    try {
        runtime.RunSync(SqlConnection::OpenAsync(runtime, connectionString, std::nullopt, std::nullopt, caller.Token()));
        FAIL() << "no exception";
    } catch (const OperationCanceledException& e) {
        EXPECT_EQ(e.Token(), caller.Token());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, Promptly);
}

TEST(SqlConnectionOpenTest, AnAccessTokenOnADriverWithoutOneFailsNamingTheDriverNeeded) {
    const testing::SqliteDatabase database;
    core::Runtime runtime;
    try {
        runtime.RunSync(SqlConnection::OpenAsync(runtime, database.ConnectionString(), "eyJ0eXAi.token", std::nullopt, CancelToken::None()));
        FAIL() << "no exception";
    } catch (const SqlException& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("ODBC Driver 18 for SQL Server"), std::string::npos) << message;
        EXPECT_NE(message.find("SQLite3Test"), std::string::npos) << message;
        EXPECT_NE(message.find("WRENHOLD_ODBC_DRIVER"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace wrenhold::sql
