#include "sql/OdbcConnectionString.h"

#include "core/text/Text.h"
#include "sql/OdbcEnvironment.h"

namespace wrenhold::sql {

namespace {

void Append(std::string& text, std::string_view keyword, std::string_view value) {
    text += keyword;
    text += '=';
    text += QuoteOdbcValue(value);
    text += ';';
}

constexpr std::string_view DriverKeyword = "Driver=";

std::string_view YesNo(bool value) { return value ? "yes" : "no"; }

}  // namespace

std::string QuoteOdbcValue(std::string_view value) {
    std::string quoted = "{";
    for (const char c : value) {
        quoted += c;
        if (c == '}') quoted += '}';
    }
    quoted += '}';
    return quoted;
}

std::string BuildOdbcConnectionString(std::string_view driver, const SqlConnectionSettings& settings) {
    std::string text;
    Append(text, "Driver", driver);
    Append(text, "Server", settings.Server);
    Append(text, "Database", settings.Database);
    if (IsMicrosoftOdbcDriver(driver)) {
        Append(text, "Encrypt", "yes");
        Append(text, "TrustServerCertificate", YesNo(settings.TrustServerCertificate));
        if (settings.IntegratedSecurity) Append(text, "Trusted_Connection", "yes");
    } else {
        // FreeTDS checks the certificate only when a CA file is configured for it; it has no keyword
        // to trust one, and signs in with Kerberos only through its own configuration.
        Append(text, "Encryption", "require");
        Append(text, "ClientCharset", "UTF-8");
    }
    Append(text, "APP", settings.ApplicationName);
    return text;
}

std::string WithSqlLogin(std::string_view connectionString, const SqlLoginCredential& login) {
    std::string text(connectionString);
    if (!text.empty() && !text.ends_with(';')) text += ';';
    Append(text, "UID", login.UserName);
    Append(text, "PWD", login.Password);
    return text;
}

std::string DriverOf(std::string_view connectionString) {
    if (!text::StartsWithIgnoreCase(connectionString, DriverKeyword)) return {};
    const std::string_view rest = connectionString.substr(DriverKeyword.size());
    if (!rest.starts_with('{')) return std::string(rest.substr(0, rest.find(';')));
    std::string driver;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] == '}') {
            if (i + 1 >= rest.size() || rest[i + 1] != '}') return driver;
            ++i;
        }
        driver += rest[i];
    }
    return {};  // no closing brace: not a driver name
}

}  // namespace wrenhold::sql
