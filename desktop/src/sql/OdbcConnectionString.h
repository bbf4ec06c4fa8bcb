#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::sql {

// What a SQL Server connection string says, in the program's own terms; the builder words it in the
// keywords of the chosen driver.
struct SqlConnectionSettings {
    std::string Server;
    std::string Database;
    bool TrustServerCertificate = false;  // accept the server's certificate without checking its chain
    bool IntegratedSecurity = false;      // sign in as the process's own account
    std::string ApplicationName = "Wrenhold";
    // The certificate authorities that FreeTDS trusts instead of the system's store (Microsoft's
    // driver always uses the system's store).
    std::optional<std::filesystem::path> CaFile;
};

// A SQL Server login's name and password. They reach the driver only: they are added to the text of
// the one connect call and never to a connection string that anything else sees.
struct SqlLoginCredential {
    std::string UserName;
    std::string Password;
};

// The value in ODBC's braces, with each '}' doubled, so that no character of it (';', '=', '{', '}')
// can end the value or start another keyword.
[[nodiscard]] std::string QuoteOdbcValue(std::string_view value);

// The connection string for the driver. Encryption is always required, and the server's certificate
// is checked unless the settings trust it. Microsoft's drivers (IsMicrosoftOdbcDriver) take Server,
// Encrypt, TrustServerCertificate and, for integrated security only, Trusted_Connection (they refuse
// it beside an access token). Any other driver is taken for FreeTDS: the server's address and the
// certificate checks go into a section of the program's FreeTdsConfiguration, which the string names
// with Servername, beside FreeTDS's Encryption and ClientCharset. Every value is quoted. A server name
// FreeTDS's section cannot hold, or an unusable CA file, throws SqlException.
[[nodiscard]] std::string BuildOdbcConnectionString(std::string_view driver, const SqlConnectionSettings& settings);

// The connection string with the login's UID and PWD, quoted, added at its end.
[[nodiscard]] std::string WithSqlLogin(std::string_view connectionString, const SqlLoginCredential& login);

// The value of the Driver keyword that starts a connection string (as BuildOdbcConnectionString
// writes it, braced or not); empty when the string does not start with one.
[[nodiscard]] std::string DriverOf(std::string_view connectionString);

// The value of the first keyword of that name (compared ignoring case) in a connection string that
// BuildOdbcConnectionString wrote; none when it has no such keyword.
[[nodiscard]] std::optional<std::string> KeywordValueOf(std::string_view connectionString, std::string_view keyword);

}  // namespace wrenhold::sql
