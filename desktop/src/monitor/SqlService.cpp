#include "monitor/SqlService.h"

#include "core/crypto/Wiped.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/http/AddressParts.h"
#include "core/text/Text.h"
#include "monitor/MonitorException.h"
#include "monitor/SqlPasswordRequiredException.h"
#include "sql/OdbcEnvironment.h"
#include "sql/SqlConnection.h"
#include "sql/SqlException.h"

#include <fmt/format.h>

#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>

namespace wrenhold::monitor {

namespace {

using core::diagnostics::DiagnosticLog;
using Clock = std::chrono::steady_clock;

constexpr std::string_view LogArea = "Sql";

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string_view RequireText(const std::string& value, const char* parameter, const char* what) {
    const std::string_view trimmed = text::Trim(value);
    if (trimmed.empty()) throw std::invalid_argument(fmt::format("{} is blank: give the {}.", parameter, what));
    return trimmed;
}

boost::asio::awaitable<std::unique_ptr<sql::ISqlConnection>> OpenWithOdbcAsync(core::Runtime& runtime,
                                                                               SqlOpenRequest request,
                                                                               core::CancelToken token) {
    sql::SqlConnection connection =
        co_await sql::SqlConnection::OpenAsync(runtime, std::move(request.ConnectionString),
                                               std::move(request.AccessToken), std::move(request.Login),
                                               std::move(token));
    co_return std::make_unique<sql::SqlConnection>(std::move(connection));
}

}  // namespace

SqlOpener SqlService::OdbcOpener(core::Runtime& runtime) {
    return [&runtime](SqlOpenRequest request, core::CancelToken token) {
        return OpenWithOdbcAsync(runtime, std::move(request), std::move(token));
    };
}

SqlService::SqlService(SqlOpener opener, std::shared_ptr<core::identity::ITokenCredential> credential,
                       SqlPasswords* passwords, std::string driver)
    : opener_(std::move(opener)),
      credential_(std::move(credential)),
      passwords_(passwords),
      driver_(driver.empty() ? sql::ChooseOdbcDriver() : std::move(driver)) {}

SqlPasswords& SqlService::Passwords() const { return passwords_ != nullptr ? *passwords_ : SqlPasswords::Shared(); }

std::string SqlService::BuildConnectionString(const sql::SqlTarget& target) const {
    sql::SqlConnectionSettings settings;
    settings.Server = RequireText(target.Server, "Target.Server", "SQL Server's name");
    settings.Database = RequireText(target.Database, "Target.Database", "database's name");
    settings.TrustServerCertificate = target.TrustServerCertificate;
    settings.IntegratedSecurity = target.SignIn == sql::SqlSignIn::Windows;
    settings.ApplicationName = "Wrenhold";
    settings.CaFile = sql::ChooseSqlCaFile();
    return sql::BuildOdbcConnectionString(driver_, settings);
}

sql::SqlLoginCredential SqlService::CreateLoginCredential(const sql::SqlTarget& target) const {
    if (!target.UserName || text::IsBlank(*target.UserName)) {
        throw std::invalid_argument("A SQL login needs a user name.");
    }
    const std::string server(text::Trim(target.Server));
    const std::string userName(text::Trim(*target.UserName));
    std::optional<std::string> password = Passwords().Get(server, userName);
    if (!password) throw SqlPasswordRequiredException(server, userName, false);
    sql::SqlLoginCredential login{userName, std::move(*password)};
    core::Wipe(*password);
    return login;
}

core::identity::ITokenCredential& SqlService::GetCredential() const {
    if (!credential_) throw MonitorException(std::string(EntraSignInMessage));
    return *credential_;
}

boost::asio::awaitable<core::identity::AccessToken> SqlService::GetAccessTokenAsync(
    core::identity::ITokenCredential& credential, std::string_view resource, std::optional<std::string_view> authority,
    core::CancelToken token) {
    std::string_view base = resource;
    while (base.ends_with('/')) base.remove_suffix(1);
    core::identity::TokenRequestContext request{{std::string(base) + "/.default"}, TenantFromAuthority(authority)};
    core::identity::AccessToken access = co_await credential.GetTokenAsync(std::move(request), std::move(token));
    co_return access;
}

std::optional<std::string> SqlService::TenantFromAuthority(std::optional<std::string_view> authority) {
    if (!authority) return std::nullopt;
    const std::optional<core::http::AddressParts> parts = core::http::PartsOf(*authority);
    if (!parts) return std::nullopt;
    std::string_view path = parts->Path;
    while (path.starts_with('/')) path.remove_prefix(1);
    while (path.ends_with('/')) path.remove_suffix(1);
    const std::string_view segment = path.substr(0, path.find('/'));
    if (segment.empty() || text::EqualsIgnoreCase(segment, "common") ||
        text::EqualsIgnoreCase(segment, "organizations")) {
        return std::nullopt;
    }
    return std::string(segment);
}

std::string SqlService::Describe(const sql::SqlTarget& target) {
    std::string_view signIn = "Entra";
    if (target.SignIn == sql::SqlSignIn::Windows) signIn = "Windows sign-in";
    if (target.SignIn == sql::SqlSignIn::SqlLogin) signIn = "a SQL login";
    return fmt::format("{} on {} with {}{}", target.Database, target.Server, signIn,
                       target.TrustServerCertificate ? ", trusting its certificate" : "");
}

SqlOpenRequest SqlService::RequestFor(const sql::SqlTarget& target) const {
    SqlOpenRequest request;
    request.ConnectionString = BuildConnectionString(target);
    if (target.SignIn == sql::SqlSignIn::Entra) static_cast<void>(GetCredential());
    if (target.SignIn == sql::SqlSignIn::SqlLogin) request.Login = CreateLoginCredential(target);
    return request;
}

boost::asio::awaitable<std::unique_ptr<sql::ISqlConnection>> SqlService::OpenAsync(const sql::SqlTarget& target,
                                                                                   core::CancelToken token) {
    SqlOpenRequest request = RequestFor(target);
    std::unique_ptr<sql::ISqlConnection> connection = co_await TimedOpenAsync(target, std::move(request), std::move(token));
    co_return connection;
}

boost::asio::awaitable<std::unique_ptr<sql::ISqlConnection>> SqlService::TimedOpenAsync(const sql::SqlTarget& target,
                                                                                        SqlOpenRequest request,
                                                                                        core::CancelToken token) {
    const Clock::time_point start = Clock::now();
    std::exception_ptr failure;
    try {
        // The driver takes the token before it connects; the credential keeps tokens until they
        // expire, so each open asks it again and gets a fresh one when the last has run out.
        if (target.SignIn == sql::SqlSignIn::Entra) {
            core::identity::AccessToken access =
                co_await GetAccessTokenAsync(GetCredential(), SqlResource, std::nullopt, token);
            request.AccessToken = std::move(access.Token);
        }
        std::unique_ptr<sql::ISqlConnection> connection = co_await opener_(std::move(request), token);
        DiagnosticLog::Write(LogArea, fmt::format("Opened {} in {} ms, SQL Server {}", Describe(target),
                                                  MillisecondsSince(start), connection->ServerVersion()));
        co_return connection;
    } catch (const std::exception& error) {
        const auto* sqlError = dynamic_cast<const sql::SqlException*>(&error);
        if (sqlError == nullptr || sqlError->Number() != 18456 || target.SignIn != sql::SqlSignIn::SqlLogin) {
            DiagnosticLog::Error(LogArea,
                                 fmt::format("Opening {} after {} ms", Describe(target), MillisecondsSince(start)), error);
            throw;
        }
        failure = std::current_exception();
    }
    // SQL Server refused the login: its password is wrong, so it is forgotten and asked for again.
    DiagnosticLog::Write(LogArea,
                         fmt::format("Opening {}: SQL Server refused the login's password (18456)", Describe(target)));
    const std::string server(text::Trim(target.Server));
    const std::string userName(text::Trim(target.UserName.value_or("")));
    Passwords().Forget(server, userName);
    throw SqlPasswordRequiredException(server, userName, true, failure);
}

}  // namespace wrenhold::monitor
