#include "monitor/store/MonitorStore.h"

#include "core/text/Text.h"
#include "monitor/MonitorException.h"
#include "monitor/SqlErrors.h"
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

// The schema version read when there is no store at all.
constexpr std::int32_t NoStore = -1;

constexpr std::chrono::seconds CommandTimeout{60};
// The lock's command outlasts the lock's own wait, so that SQL Server's answer that the lock was not
// granted arrives before the client gives up on the command.
constexpr std::chrono::seconds LockCommandTimeout = StoreSql::LockWait + std::chrono::seconds(15);

sql::SqlCommand Command(std::string_view text, std::vector<sql::SqlParameter> parameters = {},
                        std::chrono::milliseconds timeout = CommandTimeout) {
    return {std::string(text), std::move(parameters), timeout};
}

// The first value of the command's first row; none when there is no row or the value is NULL.
awaitable<std::optional<std::int32_t>> ScalarAsync(sql::ISqlConnection& connection, sql::SqlCommand command,
                                                   core::CancelToken token) {
    sql::SqlReader reader = co_await connection.QueryAsync(std::move(command), std::move(token));
    if (reader.FieldCount() == 0 || !reader.Read() || reader.IsNull(0)) co_return std::nullopt;
    co_return reader.GetInt32(0);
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
    // SQL Server's error in beginning the transaction goes on as it is. Until the commit, leaving this
    // scope in any way rolls the transaction back, and with it the lock and every migration step.
    const std::unique_ptr<sql::ISqlTransaction> transaction = co_await connection->BeginTransactionAsync(token);
    std::int32_t stored = NoStore;
    try {
        stored = co_await MigrateAsync(*connection, token);
        co_await transaction->CommitAsync(token);
    } catch (const sql::SqlException& failure) {
        throw MonitorException(fmt::format("Could not make the history store in {}: {} The sign-in needs to be able to "
                                           "create a schema and tables there, as db_owner can.",
                                           target_.Database, SqlErrors::WithoutValues(failure.what())),
                               std::current_exception());
    }
    co_return StoreStatus{
        .Version = StoreSql::LatestVersion,
        .Created = stored == NoStore,
        .Upgraded = stored != NoStore && stored < StoreSql::LatestVersion,
    };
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

awaitable<std::int32_t> MonitorStore::MigrateAsync(sql::ISqlConnection& connection, core::CancelToken token) const {
    // A lock that was not granted (timed out, or chosen as a deadlock victim) must not let two
    // programs migrate the same schema at once: stop, and the caller rolls back.
    sql::SqlCommand lock = Command(StoreSql::TakeLock, {}, LockCommandTimeout);
    const std::optional<std::int32_t> lockStatus = co_await ScalarAsync(connection, std::move(lock), token);
    if (!lockStatus || *lockStatus < 0) {
        throw MonitorException(fmt::format("Could not make the history store in {}: another Wrenhold is making it "
                                           "and did not finish within a minute. Run again when it has.",
                                           target_.Database));
    }

    sql::SqlCommand read = Command(StoreSql::ReadVersion);
    const std::int32_t stored = (co_await ScalarAsync(connection, std::move(read), token)).value_or(NoStore);
    if (stored > StoreSql::LatestVersion) {
        throw MonitorException(fmt::format(
            "The history store in {} was made by a newer Wrenhold (version {}). Update Wrenhold to use it.",
            target_.Database, stored));
    }
    for (const StoreSql::Migration& migration : StoreSql::Migrations) {
        if (migration.Version <= stored) continue;
        for (const std::string_view batch : migration.Batches) {
            sql::SqlCommand step = Command(batch);
            co_await connection.ExecuteAsync(std::move(step), token);
        }
    }
    // Written on every run, also when nothing was migrated.
    sql::SqlCommand setVersion = Command(StoreSql::SetVersion, {sql::SqlParameter::Int(StoreSql::LatestVersion)});
    co_await connection.ExecuteAsync(std::move(setVersion), token);
    co_return stored;
}

}  // namespace wrenhold::monitor
