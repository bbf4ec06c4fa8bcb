#pragma once

#include "core/identity/ITokenCredential.h"
#include "core/runtime/Runtime.h"
#include "monitor/ISqlService.h"
#include "monitor/SqlPasswords.h"
#include "sql/OdbcConnectionString.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::monitor {

// What opens one SQL Server connection: the connection string and what signs it in. The ODBC layer
// does it (OdbcOpener); tests give their own.
struct SqlOpenRequest {
    std::string ConnectionString;
    std::optional<std::string> AccessToken;
    std::optional<sql::SqlLoginCredential> Login;
};
using SqlOpener = std::function<boost::asio::awaitable<std::unique_ptr<sql::ISqlConnection>>(SqlOpenRequest,
                                                                                               core::CancelToken)>;

// Opens SQL Server connections with every sign-in kind: Entra through an access token from the token
// credential, Windows sign-in through the driver's integrated sign-in, SQL logins with the password
// that SqlPasswords keeps. Writes each open to the diagnostics log (area "Sql"). A login SQL Server
// refuses (error 18456) has its password forgotten at once and fails with
// SqlPasswordRequiredException, so that the next open asks for it again.
//
// Keeps no state of its own; opens any number of connections at once from any thread.
class SqlService final : public ISqlService {
public:
    // Entra's resource for SQL Server databases, which the access token is asked for.
    static constexpr std::string_view SqlResource = "https://database.windows.net/";
    static constexpr std::string_view EntraSignInMessage =
        "Sign in to Wrenhold first. Entra sign-in to SQL and listing Azure databases need it.";

    // The ODBC layer's open, with the driver the setting or the machine gives (ChooseOdbcDriver).
    [[nodiscard]] static SqlOpener OdbcOpener(core::Runtime& runtime);

    // passwords: none for SqlPasswords::Shared(). driver: the ODBC driver the connection strings name.
    explicit SqlService(SqlOpener opener, std::shared_ptr<core::identity::ITokenCredential> credential = nullptr,
                        SqlPasswords* passwords = nullptr, std::string driver = {});

    [[nodiscard]] boost::asio::awaitable<std::unique_ptr<sql::ISqlConnection>> OpenAsync(
        const sql::SqlTarget& target, core::CancelToken token) override;

    // The connection string: server and database (trimmed), encryption required, the certificate's
    // trust, integrated sign-in for Windows targets and the application name. Never a user name,
    // password or token. A blank server or database is refused (std::invalid_argument naming
    // "Target.Server" or "Target.Database").
    [[nodiscard]] std::string BuildConnectionString(const sql::SqlTarget& target) const;

    // The login of a SqlLogin target with its remembered password; SqlPasswordRequiredException
    // (not refused) when none is known; std::invalid_argument "A SQL login needs a user name."
    [[nodiscard]] sql::SqlLoginCredential CreateLoginCredential(const sql::SqlTarget& target) const;

    // The token credential; MonitorException with EntraSignInMessage when there is none.
    [[nodiscard]] core::identity::ITokenCredential& GetCredential() const;

    // A token for the resource ("/.default" after it, trailing slashes dropped) and the tenant the
    // authority names.
    [[nodiscard]] static boost::asio::awaitable<core::identity::AccessToken> GetAccessTokenAsync(
        core::identity::ITokenCredential& credential, std::string_view resource,
        std::optional<std::string_view> authority, core::CancelToken token);

    // The tenant of an authority address: its first path segment, unless that is empty, "common" or
    // "organizations" (the credential's own tenant is used then); none for no absolute address.
    [[nodiscard]] static std::optional<std::string> TenantFromAuthority(std::optional<std::string_view> authority);

    // How log lines name a target: "Shop on sql01 with a SQL login, trusting its certificate".
    [[nodiscard]] static std::string Describe(const sql::SqlTarget& target);

private:
    [[nodiscard]] SqlPasswords& Passwords() const;
    // The connection string and, for a SQL login, its credential; the token comes later.
    [[nodiscard]] SqlOpenRequest RequestFor(const sql::SqlTarget& target) const;
    [[nodiscard]] boost::asio::awaitable<std::unique_ptr<sql::ISqlConnection>> TimedOpenAsync(
        const sql::SqlTarget& target, SqlOpenRequest request, core::CancelToken token);

    SqlOpener opener_;
    std::shared_ptr<core::identity::ITokenCredential> credential_;
    SqlPasswords* passwords_;
    std::string driver_;
};

}  // namespace wrenhold::monitor
