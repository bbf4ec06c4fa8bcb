#include "engine/project/OndrelException.h"
#include "engine/store/OndrelSql.h"
#include "engine/store/OndrelStore.h"
#include "engine/store/StoreValues.h"
#include "monitor/SqlErrors.h"

#include <fmt/format.h>

#include <exception>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace wrenhold::ondrel {

namespace {

using boost::asio::awaitable;

// The version read when there are no product tables at all.
constexpr std::int32_t NoStore = -1;

// SQL Server answers that the lock was not granted when its wait ends, so the command must outlast it.
static_assert(OndrelStore::CommandTimeout > OndrelSql::LockWait);

}  // namespace

awaitable<monitor::StoreStatus> OndrelStore::EnsureAsync(core::CancelToken token) const {
    // The base tables come first, under their own lock, which is released before ours is taken.
    static_cast<void>(co_await base_.EnsureAsync(token));

    const std::unique_ptr<sql::ISqlConnection> connection = co_await OpenAsync(token);
    // SQL Server's error in beginning the transaction goes on as it is. Until the commit, leaving this
    // scope in any way rolls the transaction back, and with it the lock and every migration step.
    const std::unique_ptr<sql::ISqlTransaction> transaction = co_await connection->BeginTransactionAsync(token);
    std::int32_t stored = NoStore;
    try {
        stored = co_await MigrateAsync(*connection, token);
        co_await transaction->CommitAsync(token);
    } catch (const sql::SqlException& failure) {
        throw OndrelException(fmt::format("Could not make the history store ready in {}: {}", target_.Database,
                                          monitor::SqlErrors::WithoutValues(failure.what())),
                              std::current_exception());
    }
    co_return monitor::StoreStatus{
        .Version = OndrelSql::LatestVersion,
        .Created = stored == NoStore,
        .Upgraded = stored != NoStore && stored < OndrelSql::LatestVersion,
    };
}

awaitable<std::int32_t> OndrelStore::MigrateAsync(sql::ISqlConnection& connection, core::CancelToken token) const {
    // A lock that was not granted (timed out, or chosen as a deadlock victim) must not let two
    // programs migrate the same tables at once: stop, and the caller rolls back.
    std::vector<sql::SqlParameter> lockParameters;
    const std::optional<std::int32_t> lockStatus = co_await ScalarAsync<std::optional<std::int32_t>>(
        connection, OndrelSql::TakeLock, std::move(lockParameters), token);
    if (!lockStatus || *lockStatus < 0) {
        throw OndrelException(fmt::format("Could not make the history store ready in {}: another Wrenhold is making "
                                          "it ready and did not finish within a minute. Run again when it has.",
                                          target_.Database));
    }

    std::vector<sql::SqlParameter> versionParameters;
    const std::optional<std::int32_t> version = co_await ScalarAsync<std::optional<std::int32_t>>(
        connection, OndrelSql::ReadVersion, std::move(versionParameters), token);
    const std::int32_t stored = version.value_or(NoStore);
    if (stored > OndrelSql::LatestVersion) {
        throw OndrelException(fmt::format(
            "The history store in {} was made by a newer Wrenhold (version {}). Update Wrenhold to use it.",
            target_.Database, stored));
    }
    for (const OndrelSql::Migration& migration : OndrelSql::Migrations) {
        if (migration.Version <= stored) continue;
        for (const std::string_view batch : migration.Batches) {
            std::vector<sql::SqlParameter> batchParameters;
            co_await ExecuteAsync(connection, batch, std::move(batchParameters), token);
        }
    }
    // Written on every run, also when nothing was migrated.
    std::vector<sql::SqlParameter> latest{StoreValues::Int(OndrelSql::LatestVersion)};
    co_await ExecuteAsync(connection, OndrelSql::SetVersion, std::move(latest), token);
    co_return stored;
}

}  // namespace wrenhold::ondrel
