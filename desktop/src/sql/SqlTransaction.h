#pragma once

#include "core/runtime/CancelToken.h"
#include "core/runtime/Runtime.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <sqltypes.h>

#include <memory>

namespace wrenhold::sql {

namespace detail {
struct ConnectionState;
}

// A transaction on a connection (SqlConnection::BeginTransactionAsync). Destroying it before it
// commits rolls its work back, so that a failure between the commands leaves nothing half done.
class SqlTransaction {
public:
    SqlTransaction(core::Runtime& runtime, std::shared_ptr<detail::ConnectionState> state) noexcept
        : runtime_(&runtime), state_(std::move(state)) {}
    SqlTransaction(SqlTransaction&&) noexcept = default;
    SqlTransaction& operator=(SqlTransaction&&) = delete;
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    ~SqlTransaction();

    [[nodiscard]] boost::asio::awaitable<void> CommitAsync(core::CancelToken token);
    [[nodiscard]] boost::asio::awaitable<void> RollbackAsync(core::CancelToken token);

private:
    [[nodiscard]] boost::asio::awaitable<void> EndAsync(SQLSMALLINT completion, core::CancelToken token);

    core::Runtime* runtime_;
    std::shared_ptr<detail::ConnectionState> state_;  // empty once ended or moved from
};

}  // namespace wrenhold::sql
