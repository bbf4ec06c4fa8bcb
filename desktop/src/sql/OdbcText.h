#pragma once

#include <sqltypes.h>

#include <cstddef>
#include <string>
#include <string_view>

// ODBC's wide functions take UTF-16 (SQLWCHAR is two bytes under unixODBC); the program's text is UTF-8.
// Wide calls keep non-ASCII text intact whatever the process's locale.
namespace wrenhold::sql {

using SqlWideString = std::basic_string<SQLWCHAR>;

[[nodiscard]] SqlWideString ToSqlWide(std::string_view text);
[[nodiscard]] std::string FromSqlWide(const SQLWCHAR* text, std::size_t units);

}  // namespace wrenhold::sql
