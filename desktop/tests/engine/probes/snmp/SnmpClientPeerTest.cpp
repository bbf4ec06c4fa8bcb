// The client against net-snmp's agent on loopback: v2c, and v3 with each pair of protocols the
// agent's users have, so that keys, signatures and privacy are checked by another implementation.
#include "engine/probes/snmp/SnmpClient.h"

#include "core/runtime/Runtime.h"
#include "engine/probes/snmp/SnmpTesting.h"
#include "engine/probes/snmp/SnmpTimeoutException.h"
#include "engine/probes/snmp/SnmpdPeer.h"
#include "engine/project/OndrelException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

constexpr auto SysName = "1.3.6.1.2.1.1.5.0";
constexpr auto SysUpTime = "1.3.6.1.2.1.1.3.0";

class SnmpClientPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peer_ = std::make_unique<testing::SnmpdPeer>(); }
    static void TearDownTestSuite() { peer_.reset(); }

    void SetUp() override {
        if (!peer_->Unavailable().empty()) {
            GTEST_SKIP() << peer_->Unavailable();
        }
    }

    static SnmpCredentials V2c(std::string community) {
        return SnmpCredentials{.V3 = false, .Community = std::move(community), .User = "", .Auth = SnmpAuth::None,
                               .AuthPassword = std::nullopt, .Privacy = SnmpPrivacy::None, .PrivacyPassword = std::nullopt};
    }

    static SnmpCredentials V3(std::string user, SnmpAuth auth, SnmpPrivacy privacy,
                              std::string authPassword = "authpass123", std::string privacyPassword = "privpass123") {
        return SnmpCredentials{.V3 = true, .Community = "", .User = std::move(user), .Auth = auth,
                               .AuthPassword = std::move(authPassword), .Privacy = privacy,
                               .PrivacyPassword = std::move(privacyPassword)};
    }

    SnmpClient Client(SnmpCredentials credentials) {
        return SnmpClient("127.0.0.1", peer_->Port, std::move(credentials), std::chrono::milliseconds(1500), 2);
    }

    std::vector<SnmpBinding> Get(SnmpClient& client, std::vector<std::string> oids) {
        return runtime_.RunSync(client.GetAsync(std::move(oids), {}));
    }

    static std::unique_ptr<testing::SnmpdPeer> peer_;
    core::Runtime runtime_;
};

std::unique_ptr<testing::SnmpdPeer> SnmpClientPeerTest::peer_;

TEST_F(SnmpClientPeerTest, AV2cGetReadsTheValuesInOrder) {
    auto client = Client(V2c("public"));
    const auto bindings = Get(client, {SysName, SysUpTime, "1.3.6.1.2.1.1.99.0"});
    ASSERT_EQ(bindings.size(), 3U);
    EXPECT_EQ(bindings[0].Oid, SysName);
    EXPECT_EQ(bindings[0].Value.Words(), "snmp-peer");
    EXPECT_EQ(bindings[1].Value.Tag, SnmpTag::TimeTicks);
    EXPECT_TRUE(bindings[2].Value.Missing());
}

TEST_F(SnmpClientPeerTest, AV2cWalkStaysInsideTheSubtree) {
    auto client = Client(V2c("public"));
    const auto rows = runtime_.RunSync(client.WalkAsync("1.3.6.1.2.1.1", 500, {}));
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        EXPECT_TRUE(row.Oid.starts_with("1.3.6.1.2.1.1.")) << row.Oid;
    }
    EXPECT_TRUE(std::ranges::any_of(rows, [](const SnmpBinding& row) { return row.Oid == SysName; }));
}

TEST_F(SnmpClientPeerTest, AnUnknownCommunityIsNotAnsweredAndTheTimeoutSaysToCheckIt) {
    SnmpClient client("127.0.0.1", peer_->Port, V2c("private"), std::chrono::milliseconds(300), 2);
    try {
        (void)Get(client, {SysName});
        FAIL() << "the unknown community got an answer";
    } catch (const SnmpTimeoutException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "127.0.0.1:" + std::to_string(peer_->Port) +
                      " did not answer SNMP within 1 second. Over v2c a device ignores a community it does not know, "
                      "so check the community too.");
    }
}

TEST_F(SnmpClientPeerTest, V3UsersSignInAndReadWithEachPairOfProtocols) {
    struct Case {
        const char* User;
        SnmpAuth Auth;
        SnmpPrivacy Privacy;
    };
    const Case cases[] = {
        {"shaaes", SnmpAuth::Sha, SnmpPrivacy::Aes},
        {"md5des", SnmpAuth::Md5, SnmpPrivacy::Des},
        {"sha256aes", SnmpAuth::Sha256, SnmpPrivacy::Aes},
    };
    for (const auto& c : cases) {
        auto client = Client(V3(c.User, c.Auth, c.Privacy));
        const auto bindings = Get(client, {SysName});
        ASSERT_EQ(bindings.size(), 1U) << c.User;
        EXPECT_EQ(bindings[0].Value.Words(), "snmp-peer") << c.User;
        // The second request reuses the engine and keys learned by the first.
        const auto rows = runtime_.RunSync(client.WalkAsync("1.3.6.1.2.1.1", 5, {}));
        EXPECT_GE(rows.size(), 5U) << c.User;
    }
}

TEST_F(SnmpClientPeerTest, V3FailuresAreWordedFromTheDevicesReports) {
    struct Case {
        const char* Name;
        SnmpCredentials Credentials;
        std::string Message;
    };
    const Case cases[] = {
        {"wrong sign-in password", V3("shaaes", SnmpAuth::Sha, SnmpPrivacy::Aes, "wrongpass123"),
         "SNMP v3 sign-in as shaaes failed: the sign-in password is wrong, or the device uses another sign-in "
         "protocol."},
        {"another sign-in protocol", V3("shaaes", SnmpAuth::Md5, SnmpPrivacy::Aes),
         "SNMP v3 sign-in as shaaes failed: the sign-in password is wrong, or the device uses another sign-in "
         "protocol."},
        {"unknown user", V3("nobody", SnmpAuth::Sha, SnmpPrivacy::Aes),
         "SNMP v3 sign-in as nobody failed: the device does not know the user."},
    };
    for (const auto& c : cases) {
        auto client = Client(c.Credentials);
        EXPECT_EQ(testing::RefusalOf([&] { (void)Get(client, {SysName}); }), c.Message) << c.Name;
    }
}

}  // namespace
}  // namespace wrenhold::ondrel
