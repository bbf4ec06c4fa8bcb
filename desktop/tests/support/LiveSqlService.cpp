#include "support/LiveSqlService.h"

#include "sql/OdbcConnectionString.h"
#include "sql/SqlConnection.h"

#include <optional>

namespace wrenhold::monitor::testing {

LiveSqlService::LiveSqlService(core::Runtime& runtime, std::string connectionString)
    : runtime_(runtime), connectionString_(std::move(connectionString)) {
    while (!connectionString_.empty() && connectionString_.back() == ';') connectionString_.pop_back();
}

boost::asio::awaitable<std::unique_ptr<sql::ISqlConnection>> LiveSqlService::OpenAsync(const sql::SqlTarget& target,
                                                                                       core::CancelToken token) {
    std::string connectionString = connectionString_ + ";Database=" + sql::QuoteOdbcValue(target.Database) + ";";
    sql::SqlConnection connection =
        co_await sql::SqlConnection::OpenAsync(runtime_, std::move(connectionString), std::nullopt, std::nullopt,
                                               std::move(token));
    co_return std::make_unique<sql::SqlConnection>(std::move(connection));
}

}  // namespace wrenhold::monitor::testing
