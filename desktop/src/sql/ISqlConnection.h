#pragma once

#include "core/runtime/CancelToken.h"
#include "sql/ISqlTransaction.h"
#include "sql/SqlCommand.h"
#include "sql/SqlReader.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <cstdint>
#include <memory>
#include <string>

namespace wrenhold::sql {

// An open SQL Server connection, owned by whoever opened it; closed when destroyed. Failures are
// SqlException (SQL Server's error number on it), SqlTimeoutException when a command runs over its
// time limit, and OperationCanceledException when the caller's token is cancelled. Calls on one
// connection run one after another.
class ISqlConnection {
public:
    virtual ~ISqlConnection() = default;

    // Runs the command; gives the number of rows it changed (0 when the driver cannot tell).
    [[nodiscard]] virtual boost::asio::awaitable<std::int64_t> ExecuteAsync(SqlCommand command,
                                                                            core::CancelToken token) = 0;
    // Runs the command and reads all the rows it gives.
    [[nodiscard]] virtual boost::asio::awaitable<SqlReader> QueryAsync(SqlCommand command, core::CancelToken token) = 0;
    // Starts a transaction; the commands that follow, until it ends, are its work.
    [[nodiscard]] virtual boost::asio::awaitable<std::unique_ptr<ISqlTransaction>> BeginTransactionAsync(
        core::CancelToken token) = 0;

    // The server's version string, such as "16.00.1000".
    [[nodiscard]] virtual const std::string& ServerVersion() const noexcept = 0;

protected:
    ISqlConnection() = default;
    ISqlConnection(const ISqlConnection&) = default;
    ISqlConnection& operator=(const ISqlConnection&) = default;
};

}  // namespace wrenhold::sql
