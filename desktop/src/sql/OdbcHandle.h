#pragma once

#include <sql.h>
#include <sqlext.h>

#include <utility>

namespace wrenhold::sql {

// Owns one ODBC handle (environment, connection or statement) and frees it once.
class OdbcHandle {
public:
    OdbcHandle() noexcept = default;
    // Allocates a handle of the type under the parent (SQL_NULL_HANDLE for an environment).
    OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
    OdbcHandle(OdbcHandle&& other) noexcept
        : type_(other.type_), handle_(std::exchange(other.handle_, nullptr)) {}
    OdbcHandle& operator=(OdbcHandle&& other) noexcept;
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;
    ~OdbcHandle();

    [[nodiscard]] SQLSMALLINT Type() const noexcept { return type_; }
    [[nodiscard]] SQLHANDLE Get() const noexcept { return handle_; }

    // Throws SqlException from the handle's diagnostics when the result is an error.
    void Check(SQLRETURN result) const;

private:
    SQLSMALLINT type_ = 0;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// True for SQL_SUCCESS and SQL_SUCCESS_WITH_INFO.
[[nodiscard]] inline bool Succeeded(SQLRETURN result) noexcept { return SQL_SUCCEEDED(result); }

// Throws SqlException from the diagnostics of the handle (of the type) when the result is an error.
void CheckOdbc(SQLSMALLINT type, SQLHANDLE handle, SQLRETURN result);

}  // namespace wrenhold::sql
