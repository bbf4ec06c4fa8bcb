#pragma once

#include "core/runtime/CancelToken.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

namespace wrenhold::sql {

// A transaction on a connection (ISqlConnection::BeginTransactionAsync): the commands the connection
// runs until it commits or rolls back are its work. Destroying it before it commits rolls that work
// back, so that a failure between the commands leaves nothing half done.
class ISqlTransaction {
public:
    virtual ~ISqlTransaction() = default;

    [[nodiscard]] virtual boost::asio::awaitable<void> CommitAsync(core::CancelToken token) = 0;
    [[nodiscard]] virtual boost::asio::awaitable<void> RollbackAsync(core::CancelToken token) = 0;

protected:
    ISqlTransaction() = default;
    ISqlTransaction(const ISqlTransaction&) = default;
    ISqlTransaction& operator=(const ISqlTransaction&) = default;
};

}  // namespace wrenhold::sql
