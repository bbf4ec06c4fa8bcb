#include "sql/ConnectionState.h"

#include "sql/OdbcEnvironment.h"

#include <cstdint>

namespace wrenhold::sql::detail {

ConnectionState::ConnectionState() : handle(SQL_HANDLE_DBC, SharedOdbcEnvironment()) {}

ConnectionState::~ConnectionState() {
    if (connected) SQLDisconnect(handle.Get());
}

void ConnectionState::SetAutoCommit(bool on) const {
    const auto value = static_cast<std::uintptr_t>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF);
    handle.Check(SQLSetConnectAttr(handle.Get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0));
}

}  // namespace wrenhold::sql::detail
