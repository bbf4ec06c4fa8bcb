#include "sql/SqlConnection.h"

#include "core/crypto/Wiped.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/TimeLimit.h"
#include "core/text/Text.h"
#include "sql/AccessToken.h"
#include "sql/ConnectionState.h"
#include "sql/FreeTdsConfiguration.h"
#include "sql/OdbcConnectionString.h"
#include "sql/OdbcEnvironment.h"
#include "sql/OdbcText.h"
#include "sql/ParameterBinding.h"
#include "sql/SqlException.h"
#include "sql/SqlTimeoutException.h"
#include "sql/SqlTransaction.h"

#include <sqlext.h>

#include <fmt/format.h>

#include <array>
#include <vector>

namespace wrenhold::sql {

struct SqlConnection::Outcome {
    std::int64_t RowsAffected = 0;
    SqlReader Rows;
};

namespace {

std::string ServerVersionOf(const OdbcHandle& connection) {
    std::array<SQLWCHAR, 128> version{};
    SQLSMALLINT length = 0;
    connection.Check(SQLGetInfoW(connection.Get(), SQL_DBMS_VER, version.data(),
                                 static_cast<SQLSMALLINT>(sizeof(version)), &length));
    const std::size_t units = std::min(static_cast<std::size_t>(length) / sizeof(SQLWCHAR), version.size() - 1);
    return FromSqlWide(version.data(), units);
}

bool IsDriverTimeout(const SqlException& failure) { return failure.State() == "HYT00" || failure.State() == "HYT01"; }

// FreeTDS's "connection failed", the one error it gives for a TLS handshake it ends.
constexpr SQLINTEGER FreeTdsConnectionFailed = 20002;

// FreeTDS tells a TLS handshake it ended (a certificate it could not verify, a server without
// encryption) only as a failed connection, with no read, write or time-out failure beside it.
bool IsSecureChannelFailure(const OdbcHandle& connection) {
    bool failed = false;
    SQLINTEGER native = 0;
    std::array<SQLWCHAR, 6> state{};
    SQLSMALLINT length = 0;
    for (SQLSMALLINT record = 1;
         Succeeded(SQLGetDiagRecW(SQL_HANDLE_DBC, connection.Get(), record, state.data(), &native, nullptr, 0, &length));
         ++record) {
        if (native == FreeTdsConnectionFailed) {
            failed = true;
        } else if (native != 0) {
            return false;
        }
    }
    return failed;
}

SqlException CertificateFailure(const FreeTdsServer& server) {
    const std::string& host = server.Address.Host;
    const std::string trusted = server.CaFile ? fmt::format("in \"{}\"", text::ToValidUtf8(server.CaFile->string()))
                                              : std::string("this computer trusts");
    return SqlException(
        fmt::format("The connection to SQL Server \"{0}\" was closed before signing in because its certificate "
                    "could not be verified: it is not from a certificate authority {1} or does not name \"{0}\" "
                    "(or the server offers no encryption at all). Add the authority that issued the server's "
                    "certificate to the trusted ones and connect by the name in the certificate, or, if you trust "
                    "this server, set \"trustServerCertificate\" to true for it.",
                    host, trusted),
        "08001", FreeTdsConnectionFailed);
}

}  // namespace

boost::asio::awaitable<SqlConnection> SqlConnection::OpenAsync(core::Runtime& runtime, std::string connectionString,
                                                               std::optional<std::string> accessToken,
                                                               std::optional<SqlLoginCredential> login,
                                                               core::CancelToken token) {
    // A FreeTDS connection names the section of its server; the section says whether its certificate
    // is checked, which the failure below needs to tell.
    std::optional<FreeTdsServer> freeTdsServer;
    if (const std::optional<std::string> section = KeywordValueOf(connectionString, "Servername")) {
        freeTdsServer = FreeTdsConfiguration::Shared().ServerOf(*section);
    }
    std::vector<std::uint8_t> encodedToken;
    if (accessToken) {
        const std::string driver = DriverOf(connectionString);
        if (!IsMicrosoftOdbcDriver(driver)) {
            throw SqlException(fmt::format("Entra sign-in to SQL Server needs Microsoft's \"{}\", the ODBC driver that "
                                           "accepts an access token, but this connection uses \"{}\". Install "
                                           "Microsoft's driver, or set {} to its name.",
                                           MicrosoftOdbcDriver, driver, OdbcDriverVariable),
                               "IM001", 0);
        }
        encodedToken = EncodeAccessToken(*accessToken);
    }
    if (login) {
        connectionString = WithSqlLogin(connectionString, *login);
        core::Wipe(login->Password);
    }
    auto state = std::make_shared<detail::ConnectionState>();
    // A cancelled caller stops waiting at once. ODBC cannot interrupt a login from another thread
    // (the driver manager holds the connection for the call), so the abandoned open ends by itself
    // within the login time-out and its state is released then.
    SqlWideString wideText = ToSqlWide(connectionString);
    core::Wipe(connectionString);
    // The connection text may hold a password and the token is one: both are wiped whichever way the
    // job ends, also when a cancelled caller leaves it to finish alone.
    auto open = [state, freeTdsServer, wideText = core::Wiped<SqlWideString>(std::move(wideText)),
                 wipedToken = core::Wiped<std::vector<std::uint8_t>>(std::move(encodedToken))](
                    const core::CancelToken& jobToken) mutable {
        SqlWideString& text = wideText.Get();
        std::vector<std::uint8_t>& tokenBytes = wipedToken.Get();
        const std::lock_guard lock(state->busy);
        const OdbcHandle& handle = state->handle;
        if (!tokenBytes.empty()) {
            // The driver reads the token while it connects; the buffer lives until this call returns.
            handle.Check(SQLSetConnectAttr(handle.Get(), AccessTokenAttribute, tokenBytes.data(), SQL_IS_POINTER));
        }
        handle.Check(SQLSetConnectAttrW(
            handle.Get(), SQL_ATTR_LOGIN_TIMEOUT,
            reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(OpenTimeout.count())), 0));
        SQLSMALLINT completedLength = 0;
        const SQLRETURN result = SQLDriverConnectW(handle.Get(), nullptr, text.data(), static_cast<SQLSMALLINT>(text.size()),
                                                   nullptr, 0, &completedLength, SQL_DRIVER_NOPROMPT);
        if (!Succeeded(result)) {
            jobToken.ThrowIfCancellationRequested();
            SqlException failure = SqlException::FromDiagnostics(SQL_HANDLE_DBC, handle.Get());
            if (IsDriverTimeout(failure)) throw SqlTimeoutException(OpenTimeout);
            if (freeTdsServer && !freeTdsServer->TrustServerCertificate && IsSecureChannelFailure(handle)) {
                throw CertificateFailure(*freeTdsServer);
            }
            throw failure;
        }
        state->connected = true;
        return ServerVersionOf(handle);
    };
    std::string version = co_await core::RunBlockingAsync(runtime, std::move(open), std::move(token));
    co_return SqlConnection(runtime, std::move(state), std::move(version));
}

boost::asio::awaitable<std::int64_t> SqlConnection::ExecuteAsync(SqlCommand command, core::CancelToken token) {
    const Outcome outcome = co_await RunAsync(std::move(command), false, std::move(token));
    co_return outcome.RowsAffected;
}

boost::asio::awaitable<SqlReader> SqlConnection::QueryAsync(SqlCommand command, core::CancelToken token) {
    Outcome outcome = co_await RunAsync(std::move(command), true, std::move(token));
    co_return std::move(outcome.Rows);
}

boost::asio::awaitable<std::unique_ptr<ISqlTransaction>> SqlConnection::BeginTransactionAsync(core::CancelToken token) {
    auto begin = [state = state_](const core::CancelToken&) {
        const std::lock_guard lock(state->busy);
        state->SetAutoCommit(false);
    };
    co_await core::RunBlockingAsync(*runtime_, std::move(begin), std::move(token));
    co_return std::make_unique<SqlTransaction>(*runtime_, state_);
}

boost::asio::awaitable<SqlConnection::Outcome> SqlConnection::RunAsync(SqlCommand command, bool readRows,
                                                                       core::CancelToken token) {
    const core::TimeLimit limit(token, command.Timeout);
    auto run = [state = state_, command = std::move(command), readRows](const core::CancelToken& jobToken) {
        const std::lock_guard lock(state->busy);
        const OdbcHandle statement(SQL_HANDLE_STMT, state->handle.Get());
        const ParameterBinding binding(statement.Get(), command.Parameters);
        // SQLCancel is the one call ODBC lets another thread make on a running statement.
        const core::CancelRegistration cancel = jobToken.Register([handle = statement.Get()] { SQLCancel(handle); });
        SqlWideString text = ToSqlWide(command.Text);
        const auto check = [&](SQLRETURN result) {
            if (Succeeded(result) || result == SQL_NO_DATA) return;
            jobToken.ThrowIfCancellationRequested();
            statement.Check(result);
        };
        check(SQLExecDirectW(statement.Get(), text.data(), static_cast<SQLINTEGER>(text.size())));
        // A batch gives one result per statement, and the driver reports a later statement's failure
        // only when its result is reached: every result is visited, the first with columns is read.
        Outcome outcome;
        bool rowsRead = false;
        SQLRETURN next = SQL_SUCCESS;
        for (; next != SQL_NO_DATA; next = SQLMoreResults(statement.Get())) {
            check(next);
            SQLSMALLINT columns = 0;
            check(SQLNumResultCols(statement.Get(), &columns));
            if (columns == 0) {
                SQLLEN rows = 0;
                check(SQLRowCount(statement.Get(), &rows));
                if (rows > 0) outcome.RowsAffected += static_cast<std::int64_t>(rows);
            } else if (readRows && !rowsRead) {
                try {
                    outcome.Rows = SqlReader::ReadAll(statement.Get());
                } catch (const SqlException&) {
                    jobToken.ThrowIfCancellationRequested();
                    throw;
                }
                rowsRead = true;
            }
        }
        return outcome;
    };
    try {
        co_return co_await core::RunBlockingAsync(*runtime_, std::move(run), limit.Token());
    } catch (const core::OperationCanceledException&) {
        limit.Rethrow(SqlTimeoutException(limit.Limit()));
    }
}

}  // namespace wrenhold::sql
