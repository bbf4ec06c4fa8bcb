#include "sql/OdbcHandle.h"

#include "sql/SqlException.h"

namespace wrenhold::sql {

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
    const SQLRETURN result = SQLAllocHandle(type, parent, &handle_);
    if (!Succeeded(result)) {
        handle_ = SQL_NULL_HANDLE;
        if (parent == SQL_NULL_HANDLE) {
            throw SqlException("The ODBC driver manager could not start. Check that unixODBC is installed.", "", 0);
        }
        // The parent's diagnostics tell why it could not give a child handle.
        throw SqlException::FromDiagnostics(type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC, parent);
    }
}

OdbcHandle& OdbcHandle::operator=(OdbcHandle&& other) noexcept {
    if (this != &other) {
        if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
        type_ = other.type_;
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

OdbcHandle::~OdbcHandle() {
    if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
}

void OdbcHandle::Check(SQLRETURN result) const { CheckOdbc(type_, handle_, result); }

void CheckOdbc(SQLSMALLINT type, SQLHANDLE handle, SQLRETURN result) {
    if (!Succeeded(result)) throw SqlException::FromDiagnostics(type, handle);
}

}  // namespace wrenhold::sql
