#include "monitor/SqlService.h"

#include "core/diagnostics/LogTesting.h"
#include "core/identity/FakeTokenCredential.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "monitor/MonitorException.h"
#include "monitor/SqlPasswordRequiredException.h"
#include "sql/FreeTdsConfiguration.h"
#include "sql/OdbcConnectionString.h"
#include "sql/OdbcEnvironment.h"
#include "sql/SqlException.h"
#include "sql/SqliteOdbc.h"
#include "support/MemorySecretStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace wrenhold::monitor {
namespace {

using core::CancelToken;
using core::diagnostics::testing::FileLines;
using core::identity::testing::FakeTokenCredential;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* Driver = "ODBC Driver 18 for SQL Server";

// A connection that only says which server it reached; the service never runs a command itself.
class ReachedConnection final : public sql::ISqlConnection {
public:
    boost::asio::awaitable<std::int64_t> ExecuteAsync(sql::SqlCommand, CancelToken) override {
        throw std::logic_error("not used");
    }
    boost::asio::awaitable<sql::SqlReader> QueryAsync(sql::SqlCommand, CancelToken) override {
        throw std::logic_error("not used");
    }
    boost::asio::awaitable<std::unique_ptr<sql::ISqlTransaction>> BeginTransactionAsync(CancelToken) override {
        throw std::logic_error("not used");
    }
    const std::string& ServerVersion() const noexcept override { return version_; }

private:
    std::string version_ = "16.00.4135";
};

// Records what each open was given and answers with a connection or the failure it is told.
struct ScriptedOpener {
    std::vector<SqlOpenRequest> Requests;
    std::exception_ptr Failure;

    SqlOpener Opener() {
        return [this](SqlOpenRequest request, CancelToken token) { return Open(std::move(request), std::move(token)); };
    }

private:
    boost::asio::awaitable<std::unique_ptr<sql::ISqlConnection>> Open(SqlOpenRequest request, CancelToken token) {
        Requests.push_back(std::move(request));
        token.ThrowIfCancellationRequested();
        if (Failure) std::rethrow_exception(Failure);
        co_return std::make_unique<ReachedConnection>();
    }
};

sql::SqlTarget Target(sql::SqlSignIn signIn, bool trust = false) {
    sql::SqlTarget target;
    target.Server = "sql01.example.test";
    target.Database = "Shop";
    target.SignIn = signIn;
    target.TrustServerCertificate = trust;
    if (signIn == sql::SqlSignIn::SqlLogin) target.UserName = " monitor ";
    return target;
}

class SqlServiceTest : public core::diagnostics::testing::LogOnTest {
protected:
    std::unique_ptr<sql::ISqlConnection> Open(SqlService& service, const sql::SqlTarget& target,
                                              CancelToken token = CancelToken::None()) {
        return runtime_.RunSync(service.OpenAsync(target, std::move(token)));
    }

    [[nodiscard]] std::string LogText() const {
        std::string text;
        for (const std::string& line : FileLines(log_)) text += line + "\n";
        return text;
    }

    core::Runtime runtime_;
    std::shared_ptr<testing::MemorySecretStore> store_ = std::make_shared<testing::MemorySecretStore>();
    SqlPasswords passwords_{store_};
    ScriptedOpener opener_;
    std::shared_ptr<FakeTokenCredential> credential_ = std::make_shared<FakeTokenCredential>("entra-token-7");
    SqlService service_{opener_.Opener(), credential_, &passwords_, Driver};
};

TEST_F(SqlServiceTest, ASqlLoginOpensWithItsRememberedPasswordOutsideTheConnectionStringAndIsLogged) {
    passwords_.Set("sql01.example.test", "monitor", "pa;ss}word", false);
    const auto connection = Open(service_, Target(sql::SqlSignIn::SqlLogin, true));
    ASSERT_EQ(opener_.Requests.size(), 1U);
    const SqlOpenRequest& request = opener_.Requests[0];
    ASSERT_TRUE(request.Login);
    EXPECT_EQ(request.Login->UserName, "monitor");
    EXPECT_EQ(request.Login->Password, "pa;ss}word");
    EXPECT_FALSE(request.AccessToken);
    EXPECT_THAT(request.ConnectionString, Not(HasSubstr("pa;ss")));
    EXPECT_THAT(request.ConnectionString, Not(HasSubstr("monitor")));
    EXPECT_THAT(LogText(), ContainsRegex("\\[Sql\\] Opened Shop on sql01\\.example\\.test with a SQL login, trusting "
                                         "its certificate in [0-9]+ ms, SQL Server 16\\.00\\.4135"));
    EXPECT_THAT(LogText(), Not(HasSubstr("ss}word")));
}

TEST_F(SqlServiceTest, TheConnectionStringCarriesTheTargetAndNothingThatSignsIn) {
    sql::SqlTarget padded = Target(sql::SqlSignIn::Windows, true);
    padded.Server = " sql01.example.test\t";
    padded.Database = "  Shop ";
    const std::string text = service_.BuildConnectionString(padded);
    EXPECT_EQ(text,
              "Driver={ODBC Driver 18 for SQL Server};Server={sql01.example.test};Database={Shop};Encrypt={yes};"
              "TrustServerCertificate={yes};Trusted_Connection={yes};APP={Wrenhold};");
    const std::string entra = service_.BuildConnectionString(Target(sql::SqlSignIn::Entra));
    EXPECT_THAT(entra, HasSubstr("TrustServerCertificate={no};"));
    EXPECT_THAT(entra, Not(HasSubstr("Trusted_Connection")));
}

TEST_F(SqlServiceTest, FreeTdsChecksTheCertificateAgainstTheCaFileSettingOrTheSystemStore) {
    const SqlService freeTds{opener_.Opener(), credential_, &passwords_, "FreeTDS"};
    const auto serverOf = [&freeTds](const sql::SqlTarget& target) {
        const std::optional<std::string> section =
            sql::KeywordValueOf(freeTds.BuildConnectionString(target), "Servername");
        EXPECT_TRUE(section);
        return sql::FreeTdsConfiguration::Shared().ServerOf(section.value_or(""));
    };
    {
        const wrenhold::testing::ScopedEnvironment unset(sql::SqlCaFileVariable, std::nullopt);
        const auto server = serverOf(Target(sql::SqlSignIn::SqlLogin));
        ASSERT_TRUE(server);
        EXPECT_EQ(server->Address.Host, "sql01.example.test");
        EXPECT_FALSE(server->TrustServerCertificate);
        EXPECT_EQ(server->CaFile, std::nullopt);
    }
    const wrenhold::testing::ScopedEnvironment set(sql::SqlCaFileVariable, "/etc/wrenhold/sql-ca.pem");
    const auto checked = serverOf(Target(sql::SqlSignIn::SqlLogin));
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->CaFile, std::filesystem::path("/etc/wrenhold/sql-ca.pem"));
    const auto trusted = serverOf(Target(sql::SqlSignIn::SqlLogin, true));
    ASSERT_TRUE(trusted);
    EXPECT_TRUE(trusted->TrustServerCertificate);
}

TEST_F(SqlServiceTest, BlankServerOrDatabaseIsRefusedByName) {
    for (const auto& [server, database, named] :
         std::vector<std::tuple<std::string, std::string, std::string>>{{" ", "Shop", "Target.Server"},
                                                                         {"sql01", "\t", "Target.Database"}}) {
        sql::SqlTarget target = Target(sql::SqlSignIn::Windows);
        target.Server = server;
        target.Database = database;
        try {
            Open(service_, target);
            ADD_FAILURE() << named << " was not refused";
        } catch (const std::invalid_argument& e) {
            EXPECT_THAT(e.what(), HasSubstr(named));
        }
    }
    EXPECT_TRUE(opener_.Requests.empty());
    EXPECT_THAT(LogText(), Not(HasSubstr("[Sql]")));
}

TEST_F(SqlServiceTest, EntraSignsInWithATokenForSqlServersResourceAndTheCredentialsOwnTenant) {
    const auto connection = Open(service_, Target(sql::SqlSignIn::Entra));
    ASSERT_EQ(opener_.Requests.size(), 1U);
    EXPECT_EQ(opener_.Requests[0].AccessToken, "entra-token-7");
    EXPECT_FALSE(opener_.Requests[0].Login);
    EXPECT_THAT(opener_.Requests[0].ConnectionString, Not(HasSubstr("entra-token-7")));
    const auto asked = credential_->Requests();
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0].Scopes, std::vector<std::string>{"https://database.windows.net/.default"});
    EXPECT_FALSE(asked[0].TenantId);
    EXPECT_THAT(LogText(), Not(HasSubstr("entra-token-7")));
}

TEST_F(SqlServiceTest, EntraWithoutACredentialFailsBeforeConnectingAndWithoutALogLine) {
    SqlService service(opener_.Opener(), nullptr, &passwords_, Driver);
    try {
        Open(service, Target(sql::SqlSignIn::Entra));
        FAIL() << "opened";
    } catch (const MonitorException& e) {
        EXPECT_STREQ(e.what(), "Sign in to Wrenhold first. Entra sign-in to SQL and listing Azure databases need it.");
    }
    EXPECT_TRUE(opener_.Requests.empty());
    EXPECT_THAT(LogText(), Not(HasSubstr("[Sql]")));
}

TEST_F(SqlServiceTest, ASqlLoginWithoutUserOrPasswordFailsBeforeConnecting) {
    sql::SqlTarget noUser = Target(sql::SqlSignIn::SqlLogin);
    noUser.UserName = "  ";
    EXPECT_THROW(
        try { Open(service_, noUser); } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "A SQL login needs a user name.");
            throw;
        },
        std::invalid_argument);
    try {
        Open(service_, Target(sql::SqlSignIn::SqlLogin));
        FAIL() << "opened without a password";
    } catch (const SqlPasswordRequiredException& e) {
        EXPECT_FALSE(e.WasRefused());
        EXPECT_EQ(e.Server(), "sql01.example.test");
        EXPECT_EQ(e.UserName(), "monitor");
    }
    EXPECT_TRUE(opener_.Requests.empty());
    EXPECT_THAT(LogText(), Not(HasSubstr("[Sql]")));
}

TEST_F(SqlServiceTest, ARefusedPasswordIsForgottenEverywhereAndAskedForAgain) {
    passwords_.Set("sql01.example.test", "monitor", "wrong-password", true);
    opener_.Failure = std::make_exception_ptr(sql::SqlException("Login failed for user 'monitor'.", "28000", 18456));
    try {
        Open(service_, Target(sql::SqlSignIn::SqlLogin));
        FAIL() << "opened";
    } catch (const SqlPasswordRequiredException& e) {
        EXPECT_TRUE(e.WasRefused());
        EXPECT_EQ(e.Server(), "sql01.example.test");
        EXPECT_EQ(e.UserName(), "monitor");
        ASSERT_TRUE(e.Inner());
        EXPECT_THROW(std::rethrow_exception(e.Inner()), sql::SqlException);
    }
    EXPECT_FALSE(passwords_.Get("sql01.example.test", "monitor"));
    EXPECT_FALSE(SqlPasswords(store_).Get("sql01.example.test", "monitor")) << "still in the secret store";
    EXPECT_THAT(LogText(), HasSubstr("[Sql] Opening Shop on sql01.example.test with a SQL login: SQL Server refused "
                                     "the login's password (18456)"));
    EXPECT_THAT(LogText(), Not(HasSubstr("wrong-password")));

    try {
        Open(service_, Target(sql::SqlSignIn::SqlLogin));
        FAIL() << "opened";
    } catch (const SqlPasswordRequiredException& e) {
        EXPECT_FALSE(e.WasRefused());
    }
    EXPECT_EQ(opener_.Requests.size(), 1U) << "the second open reached the server";
}

TEST_F(SqlServiceTest, OtherFailuresAreLoggedAndPassOnUnchanged) {
    struct Case {
        const char* name;
        sql::SqlSignIn signIn;
        std::exception_ptr failure;
        const char* logged;
    };
    const std::vector<Case> cases{
        {"18456 with Windows sign-in", sql::SqlSignIn::Windows,
         std::make_exception_ptr(sql::SqlException("Login failed for user 'EXAMPLE\\\\svc'.", "28000", 18456)),
         "with Windows sign-in after [0-9]+ ms failed: "},
        {"18456 with Entra", sql::SqlSignIn::Entra,
         std::make_exception_ptr(sql::SqlException("Login failed for user '<token-identified principal>'.", "28000", 18456)),
         "with Entra after [0-9]+ ms failed: "},
        {"another SQL error", sql::SqlSignIn::Windows,
         std::make_exception_ptr(sql::SqlException("Cannot open database \"Shop\".", "42000", 4060)),
         "with Windows sign-in after [0-9]+ ms failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opener_.Failure = c.failure;
        try {
            Open(service_, Target(c.signIn));
            ADD_FAILURE() << "opened";
        } catch (const sql::SqlException& e) {
            try {
                std::rethrow_exception(c.failure);
            } catch (const sql::SqlException& original) {
                EXPECT_EQ(&e, &original) << "not the same error";
            }
        }
        EXPECT_THAT(LogText(), ContainsRegex(c.logged));
    }
}

TEST_F(SqlServiceTest, ACancelledOpenPassesTheCancellationOnAndIsLogged) {
    core::CancelSource caller;
    caller.Cancel();
    EXPECT_THROW(Open(service_, Target(sql::SqlSignIn::Windows), caller.Token()), core::OperationCanceledException);
    EXPECT_THAT(LogText(), ContainsRegex("\\[Sql\\] Opening Shop on sql01\\.example\\.test with Windows sign-in after [0-9]+ "
                                         "ms failed: "));
}

TEST(SqlServiceNamesTest, TheTenantIsTheAuthoritysFirstPathSegmentUnlessItIsShared) {
    const std::vector<std::pair<std::optional<std::string_view>, std::optional<std::string>>> cases{
        {"https://login.microsoftonline.com/72f988bf-86f1-41af-91ab-2d7cd011db47/",
         "72f988bf-86f1-41af-91ab-2d7cd011db47"},
        {"https://login.microsoftonline.com/contoso.example/oauth2/v2.0", "contoso.example"},
        {"https://login.microsoftonline.com/Common", std::nullopt},
        {"https://login.microsoftonline.com/ORGANIZATIONS/v2.0", std::nullopt},
        {"https://login.microsoftonline.com/", std::nullopt},
        {"https://login.microsoftonline.com", std::nullopt},
        {"/72f988bf-86f1-41af-91ab-2d7cd011db47", std::nullopt},  // relative
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [authority, tenant] : cases) {
        EXPECT_EQ(SqlService::TenantFromAuthority(authority), tenant) << authority.value_or("(none)");
    }
}

TEST(SqlServiceNamesTest, TheScopeIsTheResourceWithoutTrailingSlashesAndDotDefault) {
    core::Runtime runtime;
    FakeTokenCredential credential("t");
    for (const std::string_view resource : {"https://database.windows.net/", "https://database.windows.net//",
                                            "https://database.windows.net"}) {
        const auto token = runtime.RunSync(SqlService::GetAccessTokenAsync(
            credential, resource, "https://login.microsoftonline.com/tenant-1", CancelToken::None()));
        EXPECT_EQ(token.Token, "t");
    }
    for (const auto& request : credential.Requests()) {
        EXPECT_EQ(request.Scopes, std::vector<std::string>{"https://database.windows.net/.default"});
        EXPECT_EQ(request.TenantId, "tenant-1");
    }
    EXPECT_EQ(credential.Requests().size(), 3U);
}

TEST(SqlServiceNamesTest, DescribeNamesDatabaseServerSignInAndTrust) {
    sql::SqlTarget target = Target(sql::SqlSignIn::Entra);
    EXPECT_EQ(SqlService::Describe(target), "Shop on sql01.example.test with Entra");
    target.SignIn = sql::SqlSignIn::Windows;
    target.TrustServerCertificate = true;
    EXPECT_EQ(SqlService::Describe(target), "Shop on sql01.example.test with Windows sign-in, trusting its certificate");
}

}  // namespace
}  // namespace wrenhold::monitor
