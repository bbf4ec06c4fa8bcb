#include "engine/store/OndrelStore.h"

#include "core/json/JsonReadError.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/text/Text.h"
#include "engine/store/OndrelStoreTesting.h"
#include "engine/store/StoreValues.h"
#include "monitor/SqlPasswordRequiredException.h"
#include "sql/SqlTimeoutException.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace wrenhold::ondrel::testing {
namespace {

using boost::asio::awaitable;
using Clock = std::chrono::system_clock;

constexpr std::string_view Select = "SELECT Value FROM wrenhold.Sample WHERE Id = ?;";

// One row of one column.
sql::SqlReader One(sql::SqlReader::Cell cell) { return Rows({"value"}, {{std::move(cell)}}); }

std::string FirstText(const sql::SqlReader& reader) { return reader.GetString(0); }

class OndrelStoreAccessTest : public OndrelStoreFixture {
protected:
    // A public operation's shape: open, run one read, close, all inside the wrapper.
    awaitable<std::vector<std::string>> ReadBodyAsync() const {
        const std::unique_ptr<sql::ISqlConnection> connection = co_await store_.OpenAsync({});
        std::vector<sql::SqlParameter> parameters{StoreValues::Id(7)};
        co_return co_await OndrelStore::ListAsync(*connection, Select, std::move(parameters), &FirstText, {});
    }
    std::vector<std::string> Read() { return Run(store_.StoreCallAsync(ReadBodyAsync(), "read the samples")); }

    template <typename T>
    awaitable<T> ScalarBodyAsync() const {
        const std::unique_ptr<sql::ISqlConnection> connection = co_await store_.OpenAsync({});
        std::vector<sql::SqlParameter> parameters{StoreValues::Id(7)};
        co_return co_await OndrelStore::ScalarAsync<T>(*connection, Select, std::move(parameters), {});
    }
};

TEST_F(OndrelStoreAccessTest, ListReadsEveryRowInOrderWithTheCommandsTimeLimit) {
    sql_.Answer("wrenhold.Sample", Rows({"value"}, {{std::string("b")}, {std::string("a")}, {std::string("c")}}));

    EXPECT_EQ(Read(), (std::vector<std::string>{"b", "a", "c"}));

    const std::vector<SqlCall> statements = sql_.Statements();
    ASSERT_EQ(statements.size(), 1U);
    EXPECT_EQ(statements[0].Text, Select);
    EXPECT_EQ(statements[0].Timeout, std::chrono::seconds(120));
    EXPECT_FALSE(statements[0].InTransaction);
    ASSERT_EQ(statements[0].Parameters.size(), 1U);
    EXPECT_EQ(statements[0].Parameters[0].Type(), sql::SqlType::BigInt);
    EXPECT_EQ(sql_.Count(SqlCall::Kind::Open), 1U);
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

TEST_F(OndrelStoreAccessTest, ExecuteRunsTheStatementWithItsParametersInOrder) {
    const auto body = [this]() -> awaitable<void> {
        const std::unique_ptr<sql::ISqlConnection> connection = co_await store_.OpenAsync({});
        std::vector<sql::SqlParameter> parameters{StoreValues::Name("North"), StoreValues::State(3)};
        co_await OndrelStore::ExecuteAsync(*connection, "UPDATE wrenhold.Sample SET [State] = ? WHERE [Name] = ?;",
                                           std::move(parameters), {});
    };
    Run(body());

    const std::vector<SqlCall> statements = sql_.Statements();
    ASSERT_EQ(statements.size(), 1U);
    EXPECT_EQ(statements[0].Timeout, std::chrono::seconds(120));
    ASSERT_EQ(statements[0].Parameters.size(), 2U);
    EXPECT_EQ(statements[0].Parameters[0].Type(), sql::SqlType::NVarChar);
    EXPECT_EQ(statements[0].Parameters[1].Type(), sql::SqlType::TinyInt);
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

TEST_F(OndrelStoreAccessTest, AMissingTableSaysTheStoreWasNotMade) {
    sql_.Fail("wrenhold.Sample", SqlError(208, "Invalid object name 'wrenhold.Sample'."));

    const std::optional<OndrelException> failure = OndrelFailure([&] { Read(); });

    ASSERT_TRUE(failure);
    EXPECT_STREQ(failure->what(), "The history store in Shop has not been made yet.");
    EXPECT_EQ(InnerNumber(*failure), 208);
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

TEST_F(OndrelStoreAccessTest, OtherSqlErrorsNameTheActivityWithoutTheQuotedValues) {
    struct Case {
        std::exception_ptr Error;
        std::string Expected;
        int Number;
    };
    const std::vector<Case> cases{
        {SqlError(207, "Invalid column name 'Maintenance'."),
         "Could not read the samples in the history store: Invalid column name 'Maintenance'.", 207},
        {SqlError(2627, "Cannot insert duplicate key. The duplicate key value is (ann@example.org)."),
         "Could not read the samples in the history store: Cannot insert duplicate key. The duplicate key value is "
         "(...).",
         2627},
        {std::make_exception_ptr(sql::SqlTimeoutException(std::chrono::seconds(120))),
         "Could not read the samples in the history store: " +
             std::string(sql::SqlTimeoutException(std::chrono::seconds(120)).what()),
         0},
    };
    for (const Case& c : cases) {
        ScriptedSqlService service;
        service.Fail("wrenhold.Sample", c.Error);
        const OndrelStore store(service, ShopTarget);
        const auto body = [&store]() -> awaitable<std::vector<std::string>> {
            const std::unique_ptr<sql::ISqlConnection> connection = co_await store.OpenAsync({});
            std::vector<sql::SqlParameter> parameters{StoreValues::Id(7)};
            co_return co_await OndrelStore::ListAsync(*connection, Select, std::move(parameters), &FirstText, {});
        };

        const std::optional<OndrelException> failure =
            OndrelFailure([&] { Run(store.StoreCallAsync(body(), "read the samples")); });

        ASSERT_TRUE(failure) << c.Expected;
        EXPECT_EQ(failure->what(), c.Expected);
        EXPECT_EQ(InnerNumber(*failure), c.Number);
        EXPECT_EQ(service.OpenConnections(), 0);
    }
}

TEST_F(OndrelStoreAccessTest, AFailedOpenIsWordedOnceNotAgainWithTheActivity) {
    sql_.FailOpen("Shop", SqlError(4060, "Cannot open database \"Shop\" requested by the login. The login failed."));

    const std::optional<OndrelException> failure = OndrelFailure([&] { Read(); });

    ASSERT_TRUE(failure);
    EXPECT_STREQ(failure->what(),
                 "Could not open the history store, Shop on sql.example.test: Cannot open database \"Shop\" requested "
                 "by the login. The login failed.");
    EXPECT_EQ(InnerNumber(*failure), 4060);
}

TEST_F(OndrelStoreAccessTest, OtherFailuresPassUnchanged) {
    // A password to ask for while opening.
    sql_.FailOpen("Shop", std::make_exception_ptr(monitor::SqlPasswordRequiredException("sql.example.test", "ann",
                                                                                        false)));
    EXPECT_THROW(Read(), monitor::SqlPasswordRequiredException);

    // A cancellation or a caller's time limit while a statement runs.
    sql_.Fail("wrenhold.Sample", std::make_exception_ptr(core::OperationCanceledException()));
    EXPECT_THROW(Read(), core::OperationCanceledException);

    // A stored JSON text that does not parse.
    sql_.Answer("wrenhold.Sample", One(std::string("[1,")));
    const auto names = [this]() -> awaitable<std::vector<std::string>> {
        const std::unique_ptr<sql::ISqlConnection> connection = co_await store_.OpenAsync({});
        sql::SqlCommand command = OndrelStore::Command(Select, {StoreValues::Id(7)});
        sql::SqlReader rows = co_await connection->QueryAsync(std::move(command), {});
        rows.Read();
        co_return StoreValues::NamesFrom(rows, 0);
    };
    EXPECT_THROW(Run(store_.StoreCallAsync(names(), "read the samples")), core::JsonReadError);
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

TEST_F(OndrelStoreAccessTest, ScalarOfNoValueIsTheTypesDefault) {
    sql_.Answer("wrenhold.Sample", One({}));
    EXPECT_EQ(Run(ScalarBodyAsync<std::int64_t>()), 0);
    EXPECT_EQ(Run(ScalarBodyAsync<std::optional<std::int32_t>>()), std::nullopt);

    sql_.Answer("wrenhold.Sample", Rows({"value"}, {}));
    EXPECT_EQ(Run(ScalarBodyAsync<std::int64_t>()), 0);
    EXPECT_EQ(Run(ScalarBodyAsync<std::optional<std::int32_t>>()), std::nullopt);
}

TEST_F(OndrelStoreAccessTest, ScalarConvertsTheFirstValueOfTheFirstRow) {
    struct Case {
        sql::SqlReader::Cell Value;
        std::int64_t Expected;
    };
    // An identity from SCOPE_IDENTITY() is numeric(38, 0) and reaches us as text.
    const std::vector<Case> cases{
        {std::int64_t{42}, 42},
        {std::string("9000000000"), 9'000'000'000},
        {2.5, 2},
        {3.5, 4},
    };
    for (const Case& c : cases) {
        sql_.Answer("wrenhold.Sample", Rows({"value", "other"}, {{c.Value, std::int64_t{1}}, {std::int64_t{5}, {}}}));
        EXPECT_EQ(Run(ScalarBodyAsync<std::int64_t>()), c.Expected);
    }
    sql_.Answer("wrenhold.Sample", One(std::int64_t{5}));
    EXPECT_EQ(Run(ScalarBodyAsync<std::optional<std::int32_t>>()), 5);
}

TEST_F(OndrelStoreAccessTest, ScalarRefusesWhatDoesNotFit) {
    sql_.Answer("wrenhold.Sample", One(std::int64_t{3'000'000'000}));
    EXPECT_THROW(Run(ScalarBodyAsync<std::optional<std::int32_t>>()), std::out_of_range);
    sql_.Answer("wrenhold.Sample", One(std::string("12 rows")));
    EXPECT_THROW(Run(ScalarBodyAsync<std::int64_t>()), std::invalid_argument);
}

TEST(StoreValuesTest, TextsAreCutToTheirWidthInUtf16UnitsWithoutSplittingACharacter) {
    struct Case {
        sql::SqlParameter Parameter;
        std::size_t Width;
        std::optional<std::string> Expected;
    };
    const std::string grin = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
    const std::vector<Case> cases{
        {StoreValues::Name(std::string(300, 'p')), 256, std::string(256, 'p')},
        {StoreValues::Name(std::string(255, 'p') + grin), 256, std::string(255, 'p')},
        {StoreValues::Name(std::string(254, 'p') + grin), 256, std::string(254, 'p') + grin},
        {StoreValues::Name("North"), 256, "North"},
        {StoreValues::Name(std::nullopt), 256, std::nullopt},
        {StoreValues::Key(std::string(401, 'k')), 400, std::string(400, 'k')},
        {StoreValues::Title(std::string(201, 't')), 200, std::string(200, 't')},
        {StoreValues::Note(std::string(4000, 'n')), 4000, std::string(4000, 'n')},
        {StoreValues::Note(std::string(4001, 'n')), 4000, std::string(4000, 'n')},
        {StoreValues::Note(std::string(3999, 'n') + "\xC3\xA9" + grin), 4000, std::string(3999, 'n') + "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Parameter.Type(), sql::SqlType::NVarChar);
        EXPECT_EQ(c.Parameter.Length(), c.Width);
        if (c.Expected) {
            ASSERT_FALSE(c.Parameter.IsNull());
            EXPECT_EQ(std::get<std::string>(c.Parameter.Get()), *c.Expected);
            EXPECT_LE(text::Utf16Length(std::get<std::string>(c.Parameter.Get())), c.Width);
        } else {
            EXPECT_TRUE(c.Parameter.IsNull());
        }
    }
}

TEST(StoreValuesTest, ListsOfNamesAreCompactJsonOrNull) {
    const std::vector<std::string> none;
    const sql::SqlParameter empty = StoreValues::Names(none);
    EXPECT_EQ(empty.Type(), sql::SqlType::NVarChar);
    EXPECT_EQ(empty.Length(), 0U);
    EXPECT_TRUE(empty.IsNull());

    const std::vector<std::string> names{"Web", "Mail \"North\""};
    const sql::SqlParameter list = StoreValues::Names(names);
    EXPECT_EQ(list.Length(), 0U);
    EXPECT_EQ(std::get<std::string>(list.Get()), R"(["Web","Mail \"North\""])");
}

TEST(StoreValuesTest, ListColumnsReadNullAndJsonNullAsNoNames) {
    sql::SqlReader rows = Rows({"names"}, {{{}}, {std::string("null")}, {std::string(R"(["Web","Mail"])")},
                                           {std::string("[]")}, {std::string("{\"a\":1}")}});
    ASSERT_TRUE(rows.Read());
    EXPECT_TRUE(StoreValues::NamesFrom(rows, 0).empty());
    ASSERT_TRUE(rows.Read());
    EXPECT_TRUE(StoreValues::NamesFrom(rows, 0).empty());
    ASSERT_TRUE(rows.Read());
    EXPECT_EQ(StoreValues::NamesFrom(rows, 0), (std::vector<std::string>{"Web", "Mail"}));
    ASSERT_TRUE(rows.Read());
    EXPECT_TRUE(StoreValues::NamesFrom(rows, 0).empty());
    ASSERT_TRUE(rows.Read());
    EXPECT_THROW(static_cast<void>(StoreValues::NamesFrom(rows, 0)), core::JsonReadError);
}

TEST(StoreValuesTest, TimesAreSentAndReadAsTheyAre) {
    using namespace std::chrono;
    const Clock::time_point at = sys_days{2026y / December / 17} + hours{23} + milliseconds{59'999} + nanoseconds{150};
    const sql::SqlParameter time = StoreValues::Time(at);
    EXPECT_EQ(time.Type(), sql::SqlType::DateTime2);
    EXPECT_EQ(std::get<sql::SqlDateTime>(time.Get()), floor<sql::SqlTicks>(at));
    EXPECT_TRUE(StoreValues::Time(std::nullopt).IsNull());

    sql::SqlReader rows = Rows({"at"}, {{floor<sql::SqlTicks>(at)}, {{}}});
    ASSERT_TRUE(rows.Read());
    EXPECT_EQ(OndrelStore::Utc(rows, 0), floor<sql::SqlTicks>(at));
    ASSERT_TRUE(rows.Read());
    EXPECT_EQ(OndrelStore::Utc(rows, 0), std::nullopt);
}

TEST(StoreValuesTest, IdsStatesAndLimitsHaveTheirTypes) {
    EXPECT_EQ(StoreValues::Id(5).Type(), sql::SqlType::BigInt);
    EXPECT_TRUE(StoreValues::Id(std::nullopt).IsNull());
    EXPECT_EQ(StoreValues::State(2).Type(), sql::SqlType::TinyInt);
    EXPECT_EQ(StoreValues::Int(100).Type(), sql::SqlType::Int);
}

}  // namespace
}  // namespace wrenhold::ondrel::testing
