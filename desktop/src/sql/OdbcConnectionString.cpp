#include "sql/OdbcConnectionString.h"

#include "core/text/Text.h"
#include "sql/FreeTdsConfiguration.h"
#include "sql/OdbcEnvironment.h"
#include "sql/SqlServerAddress.h"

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

struct Value {
    std::string Text;
    std::size_t End = 0;  // where the text after the value begins
};

// The value that starts `text`, braced or not; none when a brace is never closed.
std::optional<Value> ReadValue(std::string_view text) {
    if (!text.starts_with('{')) {
        const std::size_t end = text.find(';');
        return Value{std::string(text.substr(0, end)), end == std::string_view::npos ? text.size() : end};
    }
    std::string value;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '}') {
            if (i + 1 >= text.size() || text[i + 1] != '}') return Value{std::move(value), i + 1};
            ++i;
        }
        value += text[i];
    }
    return std::nullopt;
}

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
    if (IsMicrosoftOdbcDriver(driver)) {
        Append(text, "Server", settings.Server);
        Append(text, "Database", settings.Database);
        Append(text, "Encrypt", "yes");
        Append(text, "TrustServerCertificate", YesNo(settings.TrustServerCertificate));
        if (settings.IntegratedSecurity) Append(text, "Trusted_Connection", "yes");
    } else {
        // FreeTDS checks a certificate only when its configuration names a CA file, which no
        // connection-string keyword can do; it signs in with Kerberos only through that file too.
        const FreeTdsServer server{ParseSqlServerAddress(settings.Server), settings.TrustServerCertificate,
                                   settings.CaFile};
        Append(text, "Servername", FreeTdsConfiguration::Shared().SectionFor(server));
        Append(text, "Database", settings.Database);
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
    std::optional<Value> driver = ReadValue(connectionString.substr(DriverKeyword.size()));
    return driver ? std::move(driver->Text) : std::string();
}

std::optional<std::string> KeywordValueOf(std::string_view connectionString, std::string_view keyword) {
    std::size_t at = 0;
    while (at < connectionString.size()) {
        const std::size_t equals = connectionString.find('=', at);
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view name = text::Trim(connectionString.substr(at, equals - at));
        std::optional<Value> value = ReadValue(connectionString.substr(equals + 1));
        if (!value) return std::nullopt;
        if (text::EqualsIgnoreCase(name, keyword)) return std::move(value->Text);
        at = equals + 1 + value->End + 1;  // past the ';' after the value
    }
    return std::nullopt;
}

}  // namespace wrenhold::sql
