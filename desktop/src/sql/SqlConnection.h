#pragma once

#include "core/runtime/Async.h"
#include "core/runtime/CancelToken.h"
#include "core/runtime/Runtime.h"
#include "sql/SqlCommand.h"
#include "sql/SqlReader.h"
#include "sql/SqlTransaction.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace wrenhold::sql {

namespace detail {
struct ConnectionState;
}

// An open ODBC connection. Every call runs on the runtime's blocking pool and is awaited; a cancelled
// token ends the await at once with OperationCanceledException and cancels the running statement
// (SQLCancel). A command that runs over its time limit throws SqlTimeoutException instead.
// Calls on one connection run one after another.
class SqlConnection {
public:
    // The longest an open waits for the server (the driver's login time-out).
    static constexpr std::chrono::seconds OpenTimeout{60};

    // Opens a connection with the connection string (see BuildOdbcConnectionString). An access token
    // (Entra sign-in) goes to the driver through its access-token attribute; a driver other than
    // Microsoft's fails before connecting, with a sentence naming the driver needed. A driver's login
    // time-out throws SqlTimeoutException; other failures SqlException.
    [[nodiscard]] static boost::asio::awaitable<SqlConnection> OpenAsync(core::Runtime& runtime,
                                                                         std::string connectionString,
                                                                         std::optional<std::string> accessToken,
                                                                         core::CancelToken token);

    // Runs the command; gives the number of rows it changed (0 when the driver cannot tell).
    [[nodiscard]] boost::asio::awaitable<std::int64_t> ExecuteAsync(SqlCommand command, core::CancelToken token);
    // Runs the command and reads all the rows it gives.
    [[nodiscard]] boost::asio::awaitable<SqlReader> QueryAsync(SqlCommand command, core::CancelToken token);
    // Starts a transaction: the commands that follow, until it commits or rolls back, are its work.
    [[nodiscard]] boost::asio::awaitable<SqlTransaction> BeginTransactionAsync(core::CancelToken token);

    // The server's version string as its driver gives it (SQL_DBMS_VER), such as "16.00.1000".
    [[nodiscard]] const std::string& ServerVersion() const noexcept { return serverVersion_; }

private:
    struct Outcome;

    SqlConnection(core::Runtime& runtime, std::shared_ptr<detail::ConnectionState> state, std::string serverVersion)
        : runtime_(&runtime), state_(std::move(state)), serverVersion_(std::move(serverVersion)) {}

    [[nodiscard]] boost::asio::awaitable<Outcome> RunAsync(SqlCommand command, bool readRows, core::CancelToken token);

    core::Runtime* runtime_;
    std::shared_ptr<detail::ConnectionState> state_;
    std::string serverVersion_;
};

}  // namespace wrenhold::sql
