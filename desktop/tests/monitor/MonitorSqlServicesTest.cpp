#include "monitor/MonitorSqlServices.h"

#include "core/identity/FakeTokenCredential.h"
#include "monitor/MonitorException.h"
#include "support/MemorySecretStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace wrenhold::monitor {
namespace {

using core::CancelToken;
using core::identity::ITokenCredential;
using core::identity::testing::FakeTokenCredential;

WatchedServer Server(MonitorSignIn signIn, std::optional<std::string> clientId = std::nullopt) {
    WatchedServer server;
    server.Name = "History store";
    server.Target.Server = "sql01.example.test";
    server.Target.Database = "Shop";
    server.Target.SignIn = signIn == MonitorSignIn::Windows    ? sql::SqlSignIn::Windows
                           : signIn == MonitorSignIn::SqlLogin ? sql::SqlSignIn::SqlLogin
                                                               : sql::SqlSignIn::Entra;
    server.SignIn = signIn;
    server.ClientId = std::move(clientId);
    return server;
}

SqlOpener NeverOpens() {
    return [](SqlOpenRequest, CancelToken) -> boost::asio::awaitable<std::unique_ptr<sql::ISqlConnection>> {
        throw std::logic_error("no connection in this test");
    };
}

class MonitorSqlServicesTest : public ::testing::Test {
protected:
    MonitorSqlServices Make(MonitorSqlServices::EntraCredentialFunction entra) {
        return MonitorSqlServices(
            NeverOpens(), std::move(entra),
            [this](const std::optional<std::string>& clientId) -> std::shared_ptr<ITokenCredential> {
                managedIdentities_.push_back(clientId);
                return std::make_shared<FakeTokenCredential>("mi-token");
            },
            &passwords_, "FreeTDS");
    }

    SqlPasswords passwords_{std::make_shared<testing::MemorySecretStore>()};
    std::vector<std::optional<std::string>> managedIdentities_;
};

TEST_F(MonitorSqlServicesTest, KeysNameTheSignInAndAManagedIdentitysClientId) {
    EXPECT_EQ(MonitorSqlServices::KeyOf(Server(MonitorSignIn::Entra)), "Entra");
    EXPECT_EQ(MonitorSqlServices::KeyOf(Server(MonitorSignIn::Windows)), "Windows");
    EXPECT_EQ(MonitorSqlServices::KeyOf(Server(MonitorSignIn::SqlLogin)), "SqlLogin");
    EXPECT_EQ(MonitorSqlServices::KeyOf(Server(MonitorSignIn::ManagedIdentity)), "mi:");
    EXPECT_EQ(MonitorSqlServices::KeyOf(Server(MonitorSignIn::ManagedIdentity, "0f2c-11")), "mi:0f2c-11");
}

TEST_F(MonitorSqlServicesTest, EachKeyHasOneServiceAndEachManagedIdentityItsOwn) {
    MonitorSqlServices services = Make(nullptr);
    SqlService& first = services.For(Server(MonitorSignIn::ManagedIdentity, "id-a"));
    SqlService& second = services.For(Server(MonitorSignIn::ManagedIdentity, "id-b"));
    SqlService& system = services.For(Server(MonitorSignIn::ManagedIdentity));
    EXPECT_NE(&first, &second);
    EXPECT_NE(&first, &system);
    EXPECT_EQ(&system, &services.For(Server(MonitorSignIn::ManagedIdentity)));
    EXPECT_EQ(&first, &services.For(Server(MonitorSignIn::ManagedIdentity, "id-a")));
    EXPECT_EQ((managedIdentities_ == std::vector<std::optional<std::string>>{"id-a", "id-b", std::nullopt}), true);
    EXPECT_EQ(&services.For(Server(MonitorSignIn::Windows)), &services.For(Server(MonitorSignIn::Windows)));
    EXPECT_NE(static_cast<void*>(&services.For(Server(MonitorSignIn::Windows))),
              static_cast<void*>(&services.For(Server(MonitorSignIn::SqlLogin))));
}

TEST_F(MonitorSqlServicesTest, TheEntraFunctionIsAskedOnceAndANoneAnswerStays) {
    int asked = 0;
    std::shared_ptr<ITokenCredential> answer;  // nobody signed in yet
    MonitorSqlServices services = Make([&] {
        ++asked;
        return answer;
    });
    SqlService& service = services.For(Server(MonitorSignIn::Entra));
    answer = std::make_shared<FakeTokenCredential>();  // signing in later does not reach the kept service
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(&services.For(Server(MonitorSignIn::Entra)), &service);
        try {
            static_cast<void>(service.GetCredential());
            ADD_FAILURE() << "a credential appeared";
        } catch (const MonitorException& e) {
            EXPECT_STREQ(e.what(), SqlService::EntraSignInMessage.data());
        }
    }
    EXPECT_EQ(asked, 1);
}

TEST_F(MonitorSqlServicesTest, ThreadsAskingAtOnceGetTheSameService) {
    std::atomic<int> asked{0};
    MonitorSqlServices services = Make([&] {
        ++asked;
        return std::make_shared<FakeTokenCredential>();
    });
    std::vector<SqlService*> seen(8);
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            threads.emplace_back([&, i] { seen[i] = &services.For(Server(MonitorSignIn::Entra)); });
        }
    }
    EXPECT_EQ(std::set<SqlService*>(seen.begin(), seen.end()).size(), 1U);
    EXPECT_EQ(asked.load(), 1);
}

}  // namespace
}  // namespace wrenhold::monitor
