#include "sql/SqlException.h"

#include "sql/OdbcHandle.h"
#include "sql/OdbcText.h"

#include <sqlext.h>

#include <array>
#include <vector>

namespace wrenhold::sql {

SqlException::SqlException(const std::string& message, std::string state, int number)
    : core::UserException(message), state_(std::move(state)), number_(number) {}

SqlException SqlException::FromDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::array<SQLWCHAR, 6> state{};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::vector<SQLWCHAR> message(512);
    SQLRETURN result = SQLGetDiagRecW(handleType, handle, 1, state.data(), &native, message.data(),
                                      static_cast<SQLSMALLINT>(message.size()), &length);
    if (result == SQL_SUCCESS_WITH_INFO && static_cast<std::size_t>(length) >= message.size()) {
        message.resize(static_cast<std::size_t>(length) + 1);
        result = SQLGetDiagRecW(handleType, handle, 1, state.data(), &native, message.data(),
                                static_cast<SQLSMALLINT>(message.size()), &length);
    }
    if (!Succeeded(result)) {
        return SqlException("The ODBC driver reported a failure without saying why. Check the driver's setup.", "", 0);
    }
    return SqlException(FromSqlWide(message.data(), static_cast<std::size_t>(length)),
                        FromSqlWide(state.data(), 5), static_cast<int>(native));
}

}  // namespace wrenhold::sql
