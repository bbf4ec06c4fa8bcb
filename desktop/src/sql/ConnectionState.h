#pragma once

#include "sql/OdbcHandle.h"

#include <mutex>

namespace wrenhold::sql::detail {

// An ODBC connection shared by its SqlConnection, its transactions and the blocking calls running on
// it: a call whose caller stopped waiting keeps the handle alive until the driver returns.
struct ConnectionState {
    ConnectionState();
    ConnectionState(const ConnectionState&) = delete;
    ConnectionState& operator=(const ConnectionState&) = delete;
    ~ConnectionState();

    std::mutex busy;  // held through every call on the handle: ODBC runs one at a time per connection
    OdbcHandle handle;
    bool connected = false;

    // Turns automatic commits on or off; throws SqlException when the driver refuses.
    void SetAutoCommit(bool on) const;
};

}  // namespace wrenhold::sql::detail
