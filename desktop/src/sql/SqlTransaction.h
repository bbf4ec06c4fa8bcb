#pragma once

#include "core/runtime/Runtime.h"
#include "sql/ISqlTransaction.h"

#include <sqltypes.h>

#include <memory>

namespace wrenhold::sql {

namespace detail {
struct ConnectionState;
}

// A transaction on an ODBC connection, which runs with auto-commit off until the transaction ends.
class SqlTransaction final : public ISqlTransaction {
public:
    SqlTransaction(core::Runtime& runtime, std::shared_ptr<detail::ConnectionState> state) noexcept
        : runtime_(&runtime), state_(std::move(state)) {}
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    ~SqlTransaction() override;

    [[nodiscard]] boost::asio::awaitable<void> CommitAsync(core::CancelToken token) override;
    [[nodiscard]] boost::asio::awaitable<void> RollbackAsync(core::CancelToken token) override;

private:
    [[nodiscard]] boost::asio::awaitable<void> EndAsync(SQLSMALLINT completion, core::CancelToken token);

    core::Runtime* runtime_;
    std::shared_ptr<detail::ConnectionState> state_;  // empty once ended
};

}  // namespace wrenhold::sql
