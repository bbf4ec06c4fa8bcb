#include "monitor/SqlPasswords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/secrets/SecureStoreUnavailableException.h"
#include "monitor/MonitorException.h"
#include "monitor/SqlPasswordRequiredException.h"
#include "support/MemorySecretStore.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace wrenhold::monitor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using wrenhold::testing::MemorySecretStore;

class SqlPasswordsTest : public ::testing::Test {
protected:
    std::shared_ptr<MemorySecretStore> store_ = std::make_shared<MemorySecretStore>();
    SqlPasswords passwords_{store_};

    // A keeper over the same secret store with nothing in memory, as the next run of the program.
    [[nodiscard]] SqlPasswords NextRun() const { return SqlPasswords(store_); }
};

TEST_F(SqlPasswordsTest, KeyTrimsAndLowerCasesServerAndUser) {
    struct Case {
        const char* server;
        const char* user;
        const char* expected;
    };
    const Case cases[] = {
        {"sql01", "sa", "sql-login|sql01|sa"},
        {"SQL01", "Sa", "sql-login|sql01|sa"},
        {"  sql01.example.test \t", " SA\n", "sql-login|sql01.example.test|sa"},
        {"SQL01\\Reports", "Monitor", "sql-login|sql01\\reports|monitor"},  // the instance stays
        {"sql01,1433", "svc_wrenhold", "sql-login|sql01,1433|svc_wrenhold"},
        {"\xC3\x84RZTE", "\xC3\x9C" "ber", "sql-login|\xC3\xA4rzte|\xC3\xBC" "ber"},  // beyond ASCII
    };
    for (const auto& c : cases) EXPECT_EQ(SqlPasswords::Key(c.server, c.user), c.expected) << c.server;
}

TEST_F(SqlPasswordsTest, BlankServerOrUserIsRefusedByEveryOperation) {
    struct Case {
        const char* server;
        const char* user;
        const char* named;
    };
    const Case cases[] = {
        {"", "sa", "Server"},
        {" \t", "sa", "Server"},
        {"sql01", "", "UserName"},
        {"sql01", "  ", "UserName"},
    };
    const std::vector<std::pair<const char*, std::function<void(const Case&)>>> operations = {
        {"Key", [](const Case& c) { (void)SqlPasswords::Key(c.server, c.user); }},
        {"Set", [this](const Case& c) { passwords_.Set(c.server, c.user, "secret", true); }},
        {"Get", [this](const Case& c) { (void)passwords_.Get(c.server, c.user); }},
        {"Forget", [this](const Case& c) { (void)passwords_.Forget(c.server, c.user); }},
    };
    for (const auto& [operation, call] : operations) {
        for (const auto& c : cases) {
            try {
                call(c);
                ADD_FAILURE() << operation << " took server '" << c.server << "' and user '" << c.user << "'";
            } catch (const std::invalid_argument& error) {
                EXPECT_THAT(error.what(), HasSubstr(c.named)) << operation;
            }
        }
    }
    EXPECT_TRUE(store_->All().empty());
}

TEST_F(SqlPasswordsTest, EmptyPasswordIsRefusedAndNothingIsKept) {
    try {
        passwords_.Set("sql01", "sa", "", true);
        ADD_FAILURE() << "an empty password was taken";
    } catch (const std::invalid_argument& error) {
        EXPECT_THAT(error.what(), HasSubstr("Password"));
    }
    EXPECT_EQ(passwords_.Get("sql01", "sa"), std::nullopt);
    EXPECT_TRUE(store_->All().empty());
}

TEST_F(SqlPasswordsTest, PasswordIsFoundWhateverTheCaseAndSpacesOfTheNames) {
    passwords_.Set("SQL01", "Sa", "Tr0ub4dor", false);

    EXPECT_EQ(passwords_.Get("sql01 ", "SA"), "Tr0ub4dor");
    EXPECT_EQ(passwords_.Get("sql01", "other"), std::nullopt);
    EXPECT_EQ(passwords_.Get("sql02", "sa"), std::nullopt);
}

TEST_F(SqlPasswordsTest, RememberedPasswordIsSavedUnderTheKeyAndFoundByTheNextRun) {
    passwords_.Set(" SQL01", "Sa", "Tr0ub4dor", true);

    EXPECT_EQ(store_->All(), (std::map<std::string, std::string>{{"sql-login|sql01|sa", "Tr0ub4dor"}}));
    EXPECT_EQ(NextRun().Get("sql01", "sa"), "Tr0ub4dor");
}

TEST_F(SqlPasswordsTest, PasswordNotRememberedStaysInMemoryOnly) {
    passwords_.Set("sql01", "sa", "Tr0ub4dor", false);

    EXPECT_TRUE(store_->All().empty());
    EXPECT_EQ(passwords_.Get("sql01", "sa"), "Tr0ub4dor");
    EXPECT_EQ(NextRun().Get("sql01", "sa"), std::nullopt);
}

TEST_F(SqlPasswordsTest, SetWithoutRememberRemovesTheCopySavedEarlier) {
    passwords_.Set("sql01", "sa", "first", true);
    passwords_.Set("SQL01", "sa", "second", false);

    EXPECT_TRUE(store_->All().empty());
    EXPECT_EQ(passwords_.Get("sql01", "sa"), "second");
    EXPECT_EQ(NextRun().Get("sql01", "sa"), std::nullopt);
}

TEST_F(SqlPasswordsTest, SetReplacesThePasswordInMemoryAndInTheStore) {
    passwords_.Set("sql01", "sa", "first", true);
    passwords_.Set("sql01", "sa", "second", true);

    EXPECT_EQ(passwords_.Get("sql01", "sa"), "second");
    EXPECT_EQ(NextRun().Get("sql01", "sa"), "second");
}

TEST_F(SqlPasswordsTest, GetReadsTheStoreOnceAndKeepsWhatItFound) {
    store_->Set("sql-login|sql01|sa", "saved");

    EXPECT_EQ(passwords_.Get("SQL01", "SA"), "saved");
    // Gone from the store, yet still known to this run: the first read put it into memory.
    ASSERT_TRUE(store_->Remove("sql-login|sql01|sa"));
    EXPECT_EQ(passwords_.Get("sql01", "sa"), "saved");
}

TEST_F(SqlPasswordsTest, GetWithNothingSavedGivesNoneAndRemembersNoAbsence) {
    EXPECT_EQ(passwords_.Get("sql01", "sa"), std::nullopt);
    EXPECT_EQ(passwords_.Get("sql01", "sa"), std::nullopt);

    // A password saved later, by another program, is found: the absence was not kept.
    store_->Set("sql-login|sql01|sa", "saved");
    EXPECT_EQ(passwords_.Get("sql01", "sa"), "saved");
}

TEST_F(SqlPasswordsTest, ForgetRemovesEverywhereAndSaysWhetherTheStoreHeldIt) {
    passwords_.Set("sql01", "sa", "remembered", true);
    passwords_.Set("sql02", "sa", "in memory", false);

    EXPECT_TRUE(passwords_.Forget("SQL01 ", "Sa"));
    EXPECT_FALSE(passwords_.Forget("sql02", "sa"));
    EXPECT_FALSE(passwords_.Forget("sql03", "sa"));

    EXPECT_EQ(passwords_.Get("sql01", "sa"), std::nullopt);
    EXPECT_EQ(passwords_.Get("sql02", "sa"), std::nullopt);
    EXPECT_TRUE(store_->All().empty());
}

TEST_F(SqlPasswordsTest, UnreachableStoreOnRememberSaysSoAndKeepsThePasswordForThisRun) {
    store_->MakeUnreachable();

    try {
        passwords_.Set("sql01", "sa", "Tr0ub4dor", true);
        ADD_FAILURE() << "an unreachable store was not reported";
    } catch (const MonitorException& error) {
        EXPECT_STREQ(error.what(),
                     "Wrenhold keeps the password until it closes, but cannot remember it: the system's secure "
                     "store cannot be reached. On Linux, install and unlock a keyring such as gnome-keyring.");
        EXPECT_THROW(std::rethrow_exception(error.Inner()), core::SecureStoreUnavailableException);
        EXPECT_THAT(error.what(), Not(HasSubstr("Tr0ub4dor")));
    }
    EXPECT_EQ(passwords_.Get("sql01", "sa"), "Tr0ub4dor");
}

TEST_F(SqlPasswordsTest, UnreachableStoreWithoutRememberOrOnForgetIsNoError) {
    store_->MakeUnreachable();

    EXPECT_NO_THROW(passwords_.Set("sql01", "sa", "Tr0ub4dor", false));
    EXPECT_EQ(passwords_.Get("sql01", "sa"), "Tr0ub4dor");

    EXPECT_FALSE(passwords_.Forget("sql01", "sa"));
    EXPECT_EQ(passwords_.Get("sql01", "sa"), std::nullopt);
}

TEST_F(SqlPasswordsTest, ManyThreadsSetAndGetAtOnce) {
    constexpr std::size_t Threads = 8;
    constexpr int Rounds = 300;
    // Each round adds a login of its own, so the memory grows while the other threads read it.
    const auto user = [](std::size_t thread, int round) {
        return "User" + std::to_string(thread) + "-" + std::to_string(round);
    };
    std::vector<std::string> failures(Threads);
    {
        std::vector<std::jthread> workers;
        for (std::size_t t = 0; t < Threads; ++t) {
            workers.emplace_back([this, t, &user, &failures] {
                for (int round = 0; round < Rounds; ++round) {
                    const std::string password = "pw-" + user(t, round);
                    passwords_.Set("sql01", user(t, round), password, round % 2 == 0);
                    passwords_.Set("sql01", "shared", password, false);
                    if (passwords_.Get("SQL01", user(t, round)) != password) failures[t] = "lost its own password";
                    const auto shared = passwords_.Get("sql01", "shared");
                    if (!shared || shared->rfind("pw-User", 0) != 0) failures[t] = "read a torn shared password";
                }
            });
        }
    }
    for (std::size_t t = 0; t < Threads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
    for (std::size_t t = 0; t < Threads; ++t) {
        for (int round = 0; round < Rounds; ++round) {
            EXPECT_EQ(passwords_.Get("sql01", user(t, round)), "pw-" + user(t, round));
        }
    }
    // Only the rounds that asked to remember reached the store.
    EXPECT_EQ(store_->All().size(), Threads * static_cast<std::size_t>(Rounds) / 2);
}

TEST(SqlPasswordRequiredExceptionTest, NamesTheUserFirstAndTheServerSecond) {
    const SqlPasswordRequiredException missing("sql01\\reports", "monitor", false);
    EXPECT_STREQ(missing.what(), "Enter the password for monitor on sql01\\reports.");
    EXPECT_EQ(missing.Server(), "sql01\\reports");
    EXPECT_EQ(missing.UserName(), "monitor");
    EXPECT_FALSE(missing.WasRefused());
    EXPECT_EQ(missing.Inner(), nullptr);

    const auto cause = std::make_exception_ptr(std::runtime_error("Login failed for user 'monitor'."));
    const SqlPasswordRequiredException refused("sql01", "sa", true, cause);
    EXPECT_STREQ(refused.what(), "SQL Server refused the password for sa on sql01. Enter it again.");
    EXPECT_TRUE(refused.WasRefused());
    EXPECT_EQ(refused.Inner(), cause);
}

TEST(SqlPasswordRequiredExceptionTest, IsNoMonitorException) {
    // The history store turns SQL Server errors into MonitorException and lets this one pass.
    const SqlPasswordRequiredException error("sql01", "sa", false);
    EXPECT_EQ(dynamic_cast<const MonitorException*>(static_cast<const std::exception*>(&error)), nullptr);
}

}  // namespace
}  // namespace wrenhold::monitor
