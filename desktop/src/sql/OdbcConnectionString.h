#pragma once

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

// The connection string for the driver. Microsoft's drivers (IsMicrosoftOdbcDriver) take Encrypt,
// TrustServerCertificate and, for integrated security only, Trusted_Connection (they refuse it beside
// an access token); any other driver is given FreeTDS's keywords
// (Encryption, ClientCharset). Encryption is always required. Every value is quoted.
[[nodiscard]] std::string BuildOdbcConnectionString(std::string_view driver, const SqlConnectionSettings& settings);

// The connection string with the login's UID and PWD, quoted, added at its end.
[[nodiscard]] std::string WithSqlLogin(std::string_view connectionString, const SqlLoginCredential& login);

// The value of the Driver keyword that starts a connection string (as BuildOdbcConnectionString
// writes it, braced or not); empty when the string does not start with one.
[[nodiscard]] std::string DriverOf(std::string_view connectionString);

}  // namespace wrenhold::sql
