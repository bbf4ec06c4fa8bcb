#include "monitor/store/SchemaMigration.h"

#include "monitor/SqlErrors.h"
#include "sql/SqlCommand.h"
#include "sql/SqlException.h"
#include "sql/SqlParameter.h"
#include "sql/SqlReader.h"

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace wrenhold::monitor {

namespace {

using boost::asio::awaitable;

// The version read when there is no store at all.
constexpr std::int32_t NoStore = -1;

// The first value of the command's first row; none when there is no row or the value is NULL.
awaitable<std::optional<std::int32_t>> ScalarAsync(sql::ISqlConnection& connection, sql::SqlCommand command,
                                                   core::CancelToken token) {
    sql::SqlReader reader = co_await connection.QueryAsync(std::move(command), std::move(token));
    if (reader.FieldCount() == 0 || !reader.Read() || reader.IsNull(0)) co_return std::nullopt;
    co_return reader.GetInt32(0);
}

sql::SqlCommand Command(std::string_view text, std::chrono::milliseconds timeout,
                        std::vector<sql::SqlParameter> parameters = {}) {
    return {std::string(text), std::move(parameters), timeout};
}

// Inside the transaction: takes the lock, reads the version, runs the missing steps and writes the
// version; gives the version read, NoStore for none.
awaitable<std::int32_t> StepsAsync(sql::ISqlConnection& connection, const SchemaMigration& migration,
                                   std::string_view database, core::CancelToken token) {
    // A lock that was not granted (timed out, or chosen as a deadlock victim) must not let two
    // programs migrate the same tables at once: stop, and the caller rolls back.
    sql::SqlCommand lock = Command(migration.TakeLock, migration.LockTimeout);
    const std::optional<std::int32_t> lockStatus = co_await ScalarAsync(connection, std::move(lock), token);
    if (!lockStatus || *lockStatus < 0) {
        std::rethrow_exception(
            migration.Failure(fmt::format(fmt::runtime(migration.LockNotGranted), database), nullptr));
    }

    sql::SqlCommand read = Command(migration.ReadVersion, migration.CommandTimeout);
    const std::int32_t stored = (co_await ScalarAsync(connection, std::move(read), token)).value_or(NoStore);
    if (stored > migration.LatestVersion) {
        std::rethrow_exception(migration.Failure(
            fmt::format("The history store in {} was made by a newer Wrenhold (version {}). Update Wrenhold to use it.",
                        database, stored),
            nullptr));
    }
    for (const SchemaStep& step : migration.Steps) {
        if (step.Version <= stored) continue;
        for (const std::string_view batch : step.Batches) {
            sql::SqlCommand command = Command(batch, migration.CommandTimeout);
            co_await connection.ExecuteAsync(std::move(command), token);
        }
    }
    // Written on every run, also when nothing was migrated.
    sql::SqlCommand setVersion = Command(migration.SetVersion, migration.CommandTimeout,
                                         {sql::SqlParameter::Int(migration.LatestVersion)});
    co_await connection.ExecuteAsync(std::move(setVersion), token);
    co_return stored;
}

}  // namespace

awaitable<StoreStatus> MigrateAsync(sql::ISqlConnection& connection, const SchemaMigration& migration,
                                    std::string_view database, core::CancelToken token) {
    const std::unique_ptr<sql::ISqlTransaction> transaction = co_await connection.BeginTransactionAsync(token);
    std::int32_t stored = NoStore;
    try {
        stored = co_await StepsAsync(connection, migration, database, token);
        co_await transaction->CommitAsync(token);
    } catch (const sql::SqlException& failure) {
        std::rethrow_exception(migration.Failure(
            fmt::format(fmt::runtime(migration.NotMade), database, SqlErrors::WithoutValues(failure.what())),
            std::current_exception()));
    }
    co_return StoreStatus{
        .Version = migration.LatestVersion,
        .Created = stored == NoStore,
        .Upgraded = stored != NoStore && stored < migration.LatestVersion,
    };
}

}  // namespace wrenhold::monitor
