#include "app/Services/SqlPasswordPrompts.h"

#include "app/Services/ServicesTesting.h"
#include "core/runtime/Runtime.h"
#include "monitor/SqlPasswordRequiredException.h"
#include "monitor/SqlService.h"
#include "qtsupport/Gate.h"
#include "sql/SqlException.h"
#include "support/MemorySecretStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::desktop::testing {
namespace {

using monitor::MonitorSignIn;
using monitor::SqlPasswords;
using monitor::WatchedServer;
using Question = ScriptedWindows::Question;

WatchedServer SignedInBy(MonitorSignIn signIn, sql::SqlSignIn target, std::string server = "sql01",
                         std::optional<std::string> user = "ops") {
    WatchedServer watched;
    watched.Name = "History store";
    watched.Target = {.Server = std::move(server), .Database = "Shop", .SignIn = target,
                      .TrustServerCertificate = false, .UserName = std::move(user)};
    watched.SignIn = signIn;
    return watched;
}

WatchedServer Login(std::string server, std::optional<std::string> user) {
    return SignedInBy(MonitorSignIn::SqlLogin, sql::SqlSignIn::SqlLogin, std::move(server), std::move(user));
}

std::optional<SqlPasswordAnswer> Typed(std::string password, bool remember = false) {
    return SqlPasswordAnswer{.Password = std::move(password), .Remember = remember};
}

class SqlPasswordPromptsTest : public ::testing::Test {
protected:
    bool Ensure(std::vector<WatchedServer> servers, std::optional<std::string> reason = std::nullopt) {
        return Await(prompts_.EnsureAsync(std::move(servers), std::move(reason)));
    }

    std::shared_ptr<wrenhold::testing::MemorySecretStore> store_ =
        std::make_shared<wrenhold::testing::MemorySecretStore>();
    SqlPasswords passwords_{store_};
    ScriptedWindows windows_;
    SqlPasswordPrompts prompts_{passwords_, windows_};
};

TEST_F(SqlPasswordPromptsTest, AsksOncePerServerAndUserIgnoringCaseAndSpaces) {
    struct Case {
        const char* Name;
        std::vector<WatchedServer> Servers;
        std::vector<Question> Asked;
    };
    const std::vector<Case> cases{
        {"the same login twice", {Login("sql01", "ops"), Login("sql01", "ops")}, {{"sql01", "ops", "to read"}}},
        {"letter case and spaces differ",
         {Login(" SQL01 ", "Ops"), Login("sql01", " OPS ")},
         {{"SQL01", "Ops", "to read"}}},
        {"two users on one server",
         {Login("sql01", "ops"), Login("sql01", "audit")},
         {{"sql01", "ops", "to read"}, {"sql01", "audit", "to read"}}},
        {"one user on two servers",
         {Login("sql02", "ops"), Login("sql01", "ops")},
         {{"sql02", "ops", "to read"}, {"sql01", "ops", "to read"}}},
        {"no SQL logins",
         {SignedInBy(MonitorSignIn::Entra, sql::SqlSignIn::Entra),
          SignedInBy(MonitorSignIn::Windows, sql::SqlSignIn::Windows),
          SignedInBy(MonitorSignIn::ManagedIdentity, sql::SqlSignIn::Entra)},
         {}},
        {"a login without a user", {Login("sql01", std::nullopt), Login("sql01", "  ")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto store = std::make_shared<wrenhold::testing::MemorySecretStore>();
        SqlPasswords passwords(store);
        ScriptedWindows windows;
        for (std::size_t i = 0; i < c.Asked.size(); ++i) windows.Answers.push_back(Typed("pw" + std::to_string(i)));
        SqlPasswordPrompts prompts(passwords, windows);

        EXPECT_TRUE(Await(prompts.EnsureAsync(c.Servers, "to read")));

        EXPECT_EQ(windows.Asked, c.Asked);
        for (std::size_t i = 0; i < c.Asked.size(); ++i) {
            EXPECT_EQ(passwords.Get(c.Asked[i].Server, c.Asked[i].UserName), "pw" + std::to_string(i));
        }
    }
}

TEST_F(SqlPasswordPromptsTest, AKnownPasswordIsNotAskedFor) {
    passwords_.Set("sql01", "ops", "known", false);
    windows_.Answers.push_back(Typed("new"));

    EXPECT_TRUE(Ensure({Login("SQL01", "OPS"), Login("sql02", "ops")}));

    EXPECT_EQ(windows_.Asked, (std::vector<Question>{{"sql02", "ops", std::nullopt}}));
    EXPECT_EQ(passwords_.Get("sql01", "ops"), "known");
}

TEST_F(SqlPasswordPromptsTest, ACancelledQuestionStopsTheRestAndKeepsTheAnswersBeforeIt) {
    windows_.Answers = {Typed("first"), std::nullopt};

    EXPECT_FALSE(Ensure({Login("sql01", "ops"), Login("sql02", "ops"), Login("sql03", "ops")}));

    ASSERT_EQ(windows_.Asked.size(), 2U);
    EXPECT_EQ(windows_.Asked[1].Server, "sql02");
    EXPECT_EQ(passwords_.Get("sql01", "ops"), "first");
    EXPECT_EQ(passwords_.Get("sql02", "ops"), std::nullopt);
}

TEST_F(SqlPasswordPromptsTest, ARememberedAnswerGoesToTheSecretStoreAndAnotherDoesNot) {
    windows_.Answers = {Typed("kept", true), Typed("for now", false)};

    EXPECT_TRUE(Ensure({Login("sql01", "ops"), Login("sql02", "ops")}));

    const auto stored = store_->All();
    EXPECT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored.count(SqlPasswords::Key("sql01", "ops")), 1U);
    EXPECT_EQ(passwords_.Get("sql02", "ops"), "for now");
}

TEST_F(SqlPasswordPromptsTest, ConcurrentCallersNeedingOneLoginShareOneQuestion) {
    wrenhold::testing::Gate gate;
    windows_.Hold = &gate;
    windows_.Answers.push_back(Typed("secret"));

    const auto first = Start(prompts_.EnsureAsync({Login("sql01", "ops")}, "to read"));
    const auto second = Start(prompts_.EnsureAsync({Login("SQL01", "Ops"), Login("sql01", "ops")}, "to write"));
    ASSERT_EQ(windows_.Asked.size(), 1U);
    EXPECT_FALSE(second->Done) << "the second caller went on before the question was answered";

    gate.Open();

    EXPECT_TRUE(Finish(first));
    EXPECT_TRUE(Finish(second));
    EXPECT_EQ(windows_.Asked.size(), 1U);
    EXPECT_EQ(passwords_.Get("sql01", "ops"), "secret");
}

TEST_F(SqlPasswordPromptsTest, ACallerWaitingForACancelledQuestionIsCancelledToo) {
    wrenhold::testing::Gate gate;
    windows_.Hold = &gate;
    windows_.Answers.push_back(std::nullopt);

    const auto first = Start(prompts_.EnsureAsync({Login("sql01", "ops")}, std::nullopt));
    const auto second = Start(prompts_.EnsureAsync({Login("sql01", "ops")}, std::nullopt));
    gate.Open();

    EXPECT_FALSE(Finish(first));
    EXPECT_FALSE(Finish(second));
    EXPECT_EQ(windows_.Asked.size(), 1U);
}

TEST_F(SqlPasswordPromptsTest, APasswordSqlServerRefusedIsForgottenAndAskedForAgain) {
    core::Runtime runtime;
    monitor::SqlOpener refuses = [](monitor::SqlOpenRequest,
                                    core::CancelToken) -> boost::asio::awaitable<std::unique_ptr<sql::ISqlConnection>> {
        throw sql::SqlException("Login failed for user 'ops'.", "28000", 18456);
        co_return nullptr;
    };
    monitor::SqlService sql(refuses, nullptr, &passwords_);
    const WatchedServer server = Login("sql01", "ops");
    windows_.Answers = {Typed("wrong"), Typed("right")};

    ASSERT_TRUE(Ensure({server}));
    try {
        static_cast<void>(runtime.RunSync(sql.OpenAsync(server.Target, {})));
        FAIL() << "SQL Server's refusal did not reach the caller.";
    } catch (const monitor::SqlPasswordRequiredException& refused) {
        EXPECT_TRUE(refused.WasRefused());
    }
    ASSERT_TRUE(Ensure({server}));

    EXPECT_EQ(windows_.Asked.size(), 2U);
    EXPECT_EQ(passwords_.Get("sql01", "ops"), "right");
}

TEST_F(SqlPasswordPromptsTest, APasswordTheSecretStoreCannotTakeIsKeptForThisRunAndSaysSo) {
    store_->MakeUnreachable();

    EXPECT_EQ(prompts_.Remember("sql01", "ops", "secret", true), std::string(SqlPasswords::UnavailableMessage));
    EXPECT_EQ(passwords_.Get("sql01", "ops"), "secret");
    EXPECT_EQ(prompts_.Remember("sql01", "ops", "other", false), std::nullopt);
    EXPECT_EQ(passwords_.Get("sql01", "ops"), "other");
}

}  // namespace
}  // namespace wrenhold::desktop::testing
