#include "monitor/store/MonitorStore.h"

#include "core/text/Text.h"
#include "monitor/MonitorException.h"
#include "monitor/SqlErrors.h"
#include "monitor/store/SchemaMigration.h"
#include "monitor/store/StoreRows.h"
#include "monitor/store/StoreSql.h"
#include "sql/SqlException.h"
#include "sql/SqlParameter.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace wrenhold::monitor {

namespace {

using boost::asio::awaitable;

// SQL Server's error numbers that the store tells apart.
constexpr int CannotOpenDatabase = 4060;  // the database named in the connection cannot be opened
constexpr int InvalidObjectName = 208;    // an object that does not exist: the store was not made

// The domain under which the public Azure cloud names its logical SQL servers.
constexpr std::string_view AzureSqlDatabaseSuffix = ".database.windows.net";

constexpr std::chrono::seconds CommandTimeout{60};

std::exception_ptr Failure(const std::string& message, std::exception_ptr inner) {
    return std::make_exception_ptr(MonitorException(message, std::move(inner)));
}

// The schema's migrations; the lock's command outlasts the lock's own wait.
SchemaMigration Migration() {
    return {
        .LatestVersion = StoreSql::LatestVersion,
        .Steps = StoreSql::Migrations,
        .TakeLock = StoreSql::TakeLock,
        .ReadVersion = StoreSql::ReadVersion,
        .SetVersion = StoreSql::SetVersion,
        .CommandTimeout = CommandTimeout,
        .LockTimeout = StoreSql::LockWait + std::chrono::seconds(15),
        .LockNotGranted = "Could not make the history store in {}: another Wrenhold is making it and did not finish "
                          "within a minute. Run again when it has.",
        .NotMade = "Could not make the history store in {}: {} The sign-in needs to be able to create a schema and "
                   "tables there, as db_owner can.",
        .Failure = &Failure,
    };
}

sql::SqlCommand Command(std::string_view text, std::vector<sql::SqlParameter> parameters = {}) {
    return {std::string(text), std::move(parameters), CommandTimeout};
}

// Every row of the command, in order, each read by `read`.
template <typename Row>
awaitable<std::vector<Row>> ListAsync(sql::ISqlConnection& connection, sql::SqlCommand command,
                                      Row (*read)(const sql::SqlReader&), core::CancelToken token) {
    sql::SqlReader reader = co_await connection.QueryAsync(std::move(command), std::move(token));
    std::vector<Row> rows;
    rows.reserve(reader.RowCount());
    while (reader.Read()) rows.push_back(read(reader));
    co_return rows;
}

// Runs a read of the store, wording SQL Server's errors for the user; `what` says what the call does.
template <typename T>
awaitable<T> StoreCallAsync(awaitable<T> call, std::string_view what, const std::string& database) {
    try {
        co_return co_await std::move(call);
    } catch (const sql::SqlException& failure) {
        if (failure.Number() == InvalidObjectName) {
            throw MonitorException(fmt::format("The history store in {} has not been made yet.", database),
                                   std::current_exception());
        }
        throw MonitorException(
            fmt::format("Could not {} in the history store: {}", what, SqlErrors::WithoutValues(failure.what())),
            std::current_exception());
    }
}

}  // namespace

awaitable<StoreStatus> MonitorStore::EnsureAsync(core::CancelToken token) const {
    co_await MakeDatabaseAsync(token);
    const std::unique_ptr<sql::ISqlConnection> connection = co_await OpenAsync(token);
    const SchemaMigration migration = Migration();
    co_return co_await MigrateAsync(*connection, migration, target_.Database, token);
}

awaitable<std::vector<alerts::AlertState>> MonitorStore::OpenAlertsAsync(core::CancelToken token) const {
    const std::unique_ptr<sql::ISqlConnection> connection = co_await OpenAsync(token);
    awaitable<std::vector<alerts::AlertState>> read =
        ListAsync(*connection, Command(StoreSql::OpenAlerts), &AlertFrom, token);
    co_return co_await StoreCallAsync(std::move(read), "read the open alerts", target_.Database);
}

awaitable<std::vector<alerts::AlertState>> MonitorStore::AlertsAsync(std::chrono::system_clock::time_point fromUtc,
                                                                      std::int32_t most,
                                                                      core::CancelToken token) const {
    const std::unique_ptr<sql::ISqlConnection> connection = co_await OpenAsync(token);
    sql::SqlCommand command = Command(StoreSql::RecentAlerts,
                                      {sql::SqlParameter::Int(std::max(most, 1)),
                                       sql::SqlParameter::DateTime2(std::chrono::floor<sql::SqlTicks>(fromUtc))});
    awaitable<std::vector<alerts::AlertState>> read = ListAsync(*connection, std::move(command), &AlertFrom, token);
    co_return co_await StoreCallAsync(std::move(read), "read the alerts", target_.Database);
}

awaitable<void> MonitorStore::MakeDatabaseAsync(core::CancelToken token) const {
    bool missing = false;
    try {
        // Opened only to learn whether the database is there, and closed at once.
        const std::unique_ptr<sql::ISqlConnection> probe = co_await sql_.OpenAsync(target_, token);
    } catch (const sql::SqlException& failure) {
        // Any other SQL Server error is left to the open that follows, which reports it.
        missing = failure.Number() == CannotOpenDatabase;
    }
    if (!missing) co_return;

    if (text::EndsWithIgnoreCase(text::Trim(target_.Server), AzureSqlDatabaseSuffix)) {
        throw MonitorException(fmt::format("The history store, {} on {}, is not there. Make the database in the Azure "
                                           "portal first, then run again.",
                                           target_.Database, target_.Server));
    }
    const std::string name(text::Trim(target_.Database));
    const std::optional<std::string> create = StoreSql::CreateDatabase(name);
    if (!create) {
        throw MonitorException(
            fmt::format("The history store's database name, {}, can not be used.", target_.Database));
    }

    sql::SqlTarget master = target_;
    master.Database = "master";
    try {
        const std::unique_ptr<sql::ISqlConnection> connection = co_await sql_.OpenAsync(master, token);
        sql::SqlCommand command = Command(*create, {sql::SqlParameter::NVarChar(name, 128)});
        co_await connection->ExecuteAsync(std::move(command), token);
        // Our ODBC layer pools no connections, so there is no pool to empty: the next open is a new
        // connection and reaches the new database.
    } catch (const sql::SqlException& failure) {
        throw MonitorException(fmt::format("Could not make the history store, {} on {}: {} Make the database first, "
                                           "then run again.",
                                           target_.Database, target_.Server, SqlErrors::WithoutValues(failure.what())),
                               std::current_exception());
    }
}

awaitable<std::unique_ptr<sql::ISqlConnection>> MonitorStore::OpenAsync(core::CancelToken token) const {
    try {
        co_return co_await sql_.OpenAsync(target_, std::move(token));
    } catch (const sql::SqlException& failure) {
        throw MonitorException(fmt::format("Could not open the history store, {} on {}: {}", target_.Database,
                                           target_.Server, SqlErrors::WithoutValues(failure.what())),
                               std::current_exception());
    }
}

}  // namespace wrenhold::monitor
