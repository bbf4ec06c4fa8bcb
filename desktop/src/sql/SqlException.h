#pragma once

#include "core/UserException.h"

#include <sql.h>

#include <string>

namespace wrenhold::sql {

// A failure reported by the ODBC driver or SQL Server. what() is the driver's message of the first
// diagnostic record; Number() is SQL Server's error number (the record's native error, such as 18456
// for a refused login) and State() its SQLSTATE (such as "42S02").
class SqlException : public core::UserException {
public:
    SqlException(const std::string& message, std::string state, int number);

    // The first diagnostic record of the handle; a handle without one gives a generic sentence.
    [[nodiscard]] static SqlException FromDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

    [[nodiscard]] const std::string& State() const noexcept { return state_; }
    [[nodiscard]] int Number() const noexcept { return number_; }

private:
    std::string state_;
    int number_;
};

}  // namespace wrenhold::sql
