#pragma once

#include "core/runtime/CancelToken.h"
#include "monitor/store/SchemaStep.h"
#include "monitor/store/StoreStatus.h"
#include "sql/ISqlConnection.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <chrono>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

namespace wrenhold::monitor {

// One store's versioned tables: the T-SQL that serialises and records their migrations, the steps
// themselves, how long its commands may take, and how its failures read to the user.
struct SchemaMigration {
    // The version this program makes and reads, and the steps up to it, oldest first.
    std::int32_t LatestVersion;
    std::span<const SchemaStep> Steps;

    // Takes the store's exclusive application lock for the current transaction; gives one row with
    // sp_getapplock's status: 0 or 1 granted, below 0 not granted.
    std::string_view TakeLock;
    // One value: the stored version, or NULL when there is none.
    std::string_view ReadVersion;
    // Sets the version; parameter: the version (int).
    std::string_view SetVersion;

    std::chrono::milliseconds CommandTimeout;
    // Longer than the lock's own wait, so that SQL Server's answer that the lock was not granted
    // arrives before the client gives up on the command.
    std::chrono::milliseconds LockTimeout;

    // Patterns for fmt: when the lock was not granted, given the database; when SQL Server fails a
    // step or the commit, given the database and SQL Server's words without values.
    std::string_view LockNotGranted;
    std::string_view NotMade;

    // The store's own user-facing exception with this message and inner error, for throwing.
    std::exception_ptr (*Failure)(const std::string& message, std::exception_ptr inner);
};

// On an open connection to `database`, in one transaction: takes the lock, reads the version, refuses
// a newer one, runs the steps after the stored version, writes the latest version and commits.
// SQL Server's error in beginning the transaction passes unchanged; leaving before the commit in any
// way rolls back the lock and every step.
[[nodiscard]] boost::asio::awaitable<StoreStatus> MigrateAsync(sql::ISqlConnection& connection,
                                                               const SchemaMigration& migration,
                                                               std::string_view database, core::CancelToken token);

}  // namespace wrenhold::monitor
