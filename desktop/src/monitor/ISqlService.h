#pragma once

#include "core/runtime/CancelToken.h"
#include "sql/ISqlConnection.h"
#include "sql/SqlTarget.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <memory>

namespace wrenhold::monitor {

// Opens SQL Server connections for the readers and writers of a history store. The caller owns the
// connection it gets and closes it by destroying it. A SQL login whose password is not known, or was
// refused, fails with SqlPasswordRequiredException; SQL Server's own failures are sql::SqlException.
class ISqlService {
public:
    virtual ~ISqlService() = default;

    [[nodiscard]] virtual boost::asio::awaitable<std::unique_ptr<sql::ISqlConnection>> OpenAsync(
        const sql::SqlTarget& target, core::CancelToken token) = 0;

protected:
    ISqlService() = default;
    ISqlService(const ISqlService&) = default;
    ISqlService& operator=(const ISqlService&) = default;
};

}  // namespace wrenhold::monitor
