#include "sql/SqlTransaction.h"

#include "core/runtime/Async.h"
#include "sql/ConnectionState.h"

#include <sqlext.h>

#include <cstdint>
#include <stdexcept>

namespace wrenhold::sql {

SqlTransaction::~SqlTransaction() {
    if (!state_) return;
    // Waits for a call that a cancelled caller left running, then undoes the work. Failures have no
    // one to go to here; a connection that cannot roll back is broken and its next call says so.
    const std::lock_guard lock(state_->busy);
    SQLEndTran(SQL_HANDLE_DBC, state_->handle.Get(), SQL_ROLLBACK);
    SQLSetConnectAttr(state_->handle.Get(), SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(SQL_AUTOCOMMIT_ON)), 0);
}

boost::asio::awaitable<void> SqlTransaction::CommitAsync(core::CancelToken token) {
    co_await EndAsync(SQL_COMMIT, std::move(token));
}

boost::asio::awaitable<void> SqlTransaction::RollbackAsync(core::CancelToken token) {
    co_await EndAsync(SQL_ROLLBACK, std::move(token));
}

boost::asio::awaitable<void> SqlTransaction::EndAsync(SQLSMALLINT completion, core::CancelToken token) {
    if (!state_) throw std::logic_error("The transaction has already ended.");
    // Until the end succeeds the transaction stays held, so that its destructor rolls back a failed
    // or cancelled commit.
    auto end = [state = state_, completion](const core::CancelToken&) {
        const std::lock_guard lock(state->busy);
        state->handle.Check(SQLEndTran(SQL_HANDLE_DBC, state->handle.Get(), completion));
        state->SetAutoCommit(true);
    };
    co_await core::RunBlockingAsync(*runtime_, std::move(end), std::move(token));
    state_.reset();
}

}  // namespace wrenhold::sql
