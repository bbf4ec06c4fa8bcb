#include "support/LiveSqlFixture.h"

#include "sql/SqlCommand.h"
#include "sql/SqlReader.h"

#include <fmt/format.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <utility>

namespace wrenhold::monitor::testing {

namespace {

boost::asio::awaitable<void> ExecuteAsync(ISqlService& service, sql::SqlTarget target, std::string text,
                                          std::vector<sql::SqlParameter> parameters) {
    const std::unique_ptr<sql::ISqlConnection> connection = co_await service.OpenAsync(target, {});
    sql::SqlCommand command{std::move(text), std::move(parameters)};
    co_await connection->ExecuteAsync(std::move(command), {});
}

boost::asio::awaitable<std::vector<std::string>> ValuesAsync(ISqlService& service, sql::SqlTarget target,
                                                             std::string text) {
    const std::unique_ptr<sql::ISqlConnection> connection = co_await service.OpenAsync(target, {});
    sql::SqlCommand command{std::move(text), {}};
    sql::SqlReader reader = co_await connection->QueryAsync(std::move(command), {});
    std::vector<std::string> values;
    while (reader.Read()) values.push_back(reader.GetString(0));
    co_return values;
}

}  // namespace

void LiveSqlFixture::SetUp() {
    const char* connectionString = std::getenv("WRENHOLD_TEST_SQLSERVER");
    if (connectionString == nullptr || *connectionString == '\0') {
        GTEST_SKIP() << "skipped: set WRENHOLD_TEST_SQLSERVER to an ODBC connection string of a SQL Server to "
                        "run these";
    }
    sql_.emplace(runtime_, connectionString);
    target_.Database =
        fmt::format("wrenhold_test_{:016x}", std::random_device{}() * 0x100000000ULL + std::random_device{}());
}

void LiveSqlFixture::TearDown() {
    if (sql_) Execute("master", fmt::format("DROP DATABASE IF EXISTS [{}];", target_.Database));
}

void LiveSqlFixture::Execute(const std::string& database, std::string text,
                             std::vector<sql::SqlParameter> parameters) {
    sql::SqlTarget target = target_;
    target.Database = database;
    runtime_.RunSync(ExecuteAsync(*sql_, std::move(target), std::move(text), std::move(parameters)));
}

std::vector<std::string> LiveSqlFixture::Values(std::string text) {
    return runtime_.RunSync(ValuesAsync(*sql_, target_, std::move(text)));
}

}  // namespace wrenhold::monitor::testing
