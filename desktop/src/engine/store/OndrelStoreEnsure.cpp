#include "engine/project/OndrelException.h"
#include "engine/store/OndrelSql.h"
#include "engine/store/OndrelStore.h"
#include "monitor/store/SchemaMigration.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace wrenhold::ondrel {

namespace {

using boost::asio::awaitable;

// SQL Server answers that the lock was not granted when its wait ends, so the command must outlast it.
static_assert(OndrelStore::CommandTimeout > OndrelSql::LockWait);

std::exception_ptr Failure(const std::string& message, std::exception_ptr inner) {
    return std::make_exception_ptr(OndrelException(message, std::move(inner)));
}

// The product tables' migrations, every command with the store's time limit.
monitor::SchemaMigration Migration() {
    return {
        .LatestVersion = OndrelSql::LatestVersion,
        .Steps = OndrelSql::Migrations,
        .TakeLock = OndrelSql::TakeLock,
        .ReadVersion = OndrelSql::ReadVersion,
        .SetVersion = OndrelSql::SetVersion,
        .CommandTimeout = OndrelStore::CommandTimeout,
        .LockTimeout = OndrelStore::CommandTimeout,
        .LockNotGranted = "Could not make the history store ready in {}: another Wrenhold is making it ready and "
                          "did not finish within a minute. Run again when it has.",
        .NotMade = "Could not make the history store ready in {}: {}",
        .Failure = &Failure,
    };
}

}  // namespace

awaitable<monitor::StoreStatus> OndrelStore::EnsureAsync(core::CancelToken token) const {
    // The base tables come first, under their own lock, which is released before ours is taken.
    static_cast<void>(co_await base_.EnsureAsync(token));

    const std::unique_ptr<sql::ISqlConnection> connection = co_await OpenAsync(token);
    const monitor::SchemaMigration migration = Migration();
    co_return co_await monitor::MigrateAsync(*connection, migration, target_.Database, token);
}

}  // namespace wrenhold::ondrel
