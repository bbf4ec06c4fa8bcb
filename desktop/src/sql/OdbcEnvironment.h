#pragma once

#include <sql.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::sql {

// The process's one ODBC environment (ODBC 3.80 behaviour), made on first use. Connections are
// made under it from any thread; the driver manager guards it.
[[nodiscard]] SQLHENV SharedOdbcEnvironment();

// The ODBC driver that SQL Server connections use: the WRENHOLD_ODBC_DRIVER environment variable when
// set, else Microsoft's driver when unixODBC has it registered, else FreeTDS's.
inline constexpr const char* OdbcDriverVariable = "WRENHOLD_ODBC_DRIVER";
inline constexpr const char* MicrosoftOdbcDriver = "ODBC Driver 18 for SQL Server";
inline constexpr const char* FreeTdsOdbcDriver = "FreeTDS";
[[nodiscard]] std::string ChooseOdbcDriver();

// The certificate authorities that FreeTDS trusts for SQL Server certificates instead of the system's
// store: the file the WRENHOLD_SQL_CA_FILE environment variable names, when set.
inline constexpr const char* SqlCaFileVariable = "WRENHOLD_SQL_CA_FILE";
[[nodiscard]] std::optional<std::filesystem::path> ChooseSqlCaFile();

// True for Microsoft's drivers ("ODBC Driver 18 for SQL Server" and its kin), which speak their own
// connection keywords and are the only ones that take an access token.
[[nodiscard]] bool IsMicrosoftOdbcDriver(std::string_view driver);

}  // namespace wrenhold::sql
