#pragma once

#include "core/runtime/Async.h"
#include "core/runtime/CancelToken.h"
#include "core/runtime/Runtime.h"
#include "sql/ISqlConnection.h"
#include "sql/OdbcConnectionString.h"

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
class SqlConnection final : public ISqlConnection {
public:
    // The longest an open waits for the server (the driver's login time-out).
    static constexpr std::chrono::seconds OpenTimeout{60};

    // Opens a connection with the connection string (see BuildOdbcConnectionString). An access token
    // (Entra sign-in) goes to the driver through its access-token attribute; a driver other than
    // Microsoft's fails before connecting, with a sentence naming the driver needed. A SQL login goes
    // to the driver with the connect call only, and its copies are wiped once the call returns. A
    // driver's login time-out throws SqlTimeoutException; other failures SqlException, and one that
    // says the server's certificate could not be verified when FreeTDS ends the TLS handshake of a
    // connection that checks it.
    [[nodiscard]] static boost::asio::awaitable<SqlConnection> OpenAsync(core::Runtime& runtime,
                                                                         std::string connectionString,
                                                                         std::optional<std::string> accessToken,
                                                                         std::optional<SqlLoginCredential> login,
                                                                         core::CancelToken token);

    [[nodiscard]] boost::asio::awaitable<std::int64_t> ExecuteAsync(SqlCommand command, core::CancelToken token) override;
    [[nodiscard]] boost::asio::awaitable<SqlReader> QueryAsync(SqlCommand command, core::CancelToken token) override;
    [[nodiscard]] boost::asio::awaitable<std::unique_ptr<ISqlTransaction>> BeginTransactionAsync(
        core::CancelToken token) override;

    // As its driver gives it (SQL_DBMS_VER).
    [[nodiscard]] const std::string& ServerVersion() const noexcept override { return serverVersion_; }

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
