// The SNMP probe against net-snmp's agent on loopback: v2c with a saved and an unknown community,
// every v3 user of the agent, wrong passwords, the interfaces and values of a real agent, and a
// port where nothing takes SNMP.
#include "engine/probes/snmp/SnmpProbe.h"

#include "core/runtime/Runtime.h"
#include "engine/probes/ProbeResultTesting.h"
#include "engine/probes/snmp/SnmpdPeer.h"
#include "engine/project/OndrelSecrets.h"
#include "support/MemorySecretStore.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono_literals;
using monitor::HealthState;
using monitor::alerts::AlertFinding;
using monitor::alerts::AlertRule;
using testing::DetailsOf;

const auto At = std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + 10h;

std::optional<std::string> Detail(const ProbeResult& result, std::string_view name) {
    for (const CheckDetail& detail : DetailsOf(result)) {
        if (detail.Name == name) return detail.Value;
    }
    return std::nullopt;
}

class SnmpProbePeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peer_ = std::make_unique<testing::SnmpdPeer>(); }
    static void TearDownTestSuite() { peer_.reset(); }

    void SetUp() override {
        if (!peer_->Unavailable().empty()) {
            GTEST_SKIP() << peer_->Unavailable();
        }
    }

    static OndrelMonitor Monitor(std::string name) {
        return OndrelMonitor{.Name = std::move(name), .Kind = OndrelKind::Snmp, .Address = "127.0.0.1",
                             .TimeoutSeconds = 8, .Port = peer_->Port};
    }

    static OndrelMonitor V3(std::string user, SnmpAuth auth, SnmpPrivacy privacy) {
        OndrelMonitor monitor = Monitor(user);
        monitor.SnmpV3 = true;
        monitor.User = std::move(user);
        monitor.Auth = auth;
        monitor.Privacy = privacy;
        return monitor;
    }

    void Save(const OndrelMonitor& monitor, const std::string& password,
              const std::optional<std::string>& privacy = std::nullopt) {
        store_.Set(OndrelSecrets::Key(monitor.Name), password);
        if (privacy) store_.Set(OndrelSecrets::PrivacyKey(monitor.Name), *privacy);
    }

    ProbeResult Check(const OndrelMonitor& monitor, std::chrono::system_clock::time_point at = At) {
        return runtime_.RunSync(probe_.CheckAsync(monitor, at, {}));
    }

    static std::unique_ptr<testing::SnmpdPeer> peer_;
    core::Runtime runtime_;
    wrenhold::testing::MemorySecretStore store_;
    OndrelSecrets secrets_{store_};
    SnmpProbe probe_{&secrets_};
};

std::unique_ptr<testing::SnmpdPeer> SnmpProbePeerTest::peer_;

TEST_F(SnmpProbePeerTest, AV2cCheckReadsTheAgentsNameRunningTimeAndLoopbackInterface) {
    OndrelMonitor monitor = Monitor("Peer");
    monitor.Interfaces = {"lo"};
    Save(monitor, "public");

    const ProbeResult first = Check(monitor);
    ASSERT_TRUE(first.Up) << first.Summary;
    EXPECT_EQ(Detail(first, "Name"), "snmp-peer");
    EXPECT_TRUE(Detail(first, "Description"));
    EXPECT_TRUE(Detail(first, "Up for"));
    EXPECT_EQ(Detail(first, "Signs in"), "v2c with the community saved");
    EXPECT_EQ(Detail(first, "Interface lo"), "up");
    EXPECT_TRUE(first.Summary.starts_with("snmp-peer answered in ")) << first.Summary;
    EXPECT_NE(first.Summary.find(" up for "), std::string::npos) << first.Summary;
    EXPECT_NE(first.Summary.find(" interface"), std::string::npos) << first.Summary;
    EXPECT_FALSE(first.Findings) << first.Summary;

    // The second check counts the loopback's traffic, its own datagrams among it, since the first.
    const ProbeResult second = Check(monitor, At + 60s);
    ASSERT_TRUE(second.Up) << second.Summary;
    EXPECT_FALSE(Detail(second, "Restarted"));
    const auto words = Detail(second, "Interface lo").value_or("");
    const std::regex counted(R"(up, in [0-9.]+ k?bit/s, out [0-9.]+ k?bit/s, no errors since the last check)");
    EXPECT_TRUE(std::regex_match(words, counted)) << words;
}

TEST_F(SnmpProbePeerTest, ValuesOfARealAgentAreShownAndJudged) {
    OndrelMonitor monitor = Monitor("Peer values");
    monitor.Values = {DeviceValue{"Services", "1.3.6.1.2.1.1.7.0", 100, 200, false},
                      DeviceValue{"Location", "1.3.6.1.2.1.1.6.0", 50, 40, true},
                      DeviceValue{"Nothing", "1.3.6.1.2.1.1.99.0", std::nullopt, std::nullopt, false}};
    monitor.Interfaces = {"no-such-port"};
    Save(monitor, "public");

    const ProbeResult result = Check(monitor);

    ASSERT_TRUE(result.Up) << result.Summary;
    EXPECT_EQ(Detail(result, "Services"), "72");
    EXPECT_EQ(Detail(result, "Location"), "42.5");
    EXPECT_EQ(Detail(result, "Nothing"), "no such object");
    const std::vector<AlertFinding> expected{
        {AlertRule::Interfaces, HealthState::Warning, "There is no interface named no-such-port."},
        {AlertRule::DeviceValue, HealthState::Warning,
         "Location is 42.5, under 50. Nothing: the device has nothing at 1.3.6.1.2.1.1.99.0."},
    };
    ASSERT_TRUE(result.Findings);
    EXPECT_EQ(result.Findings->Items(), expected);
    EXPECT_TRUE(result.Summary.ends_with(" There is no interface named no-such-port. Location is 42.5, under 50. "
                                         "Nothing: the device has nothing at 1.3.6.1.2.1.1.99.0."))
        << result.Summary;
}

TEST_F(SnmpProbePeerTest, AnUnknownCommunityGoesUnansweredAndTheCheckSaysToCheckIt) {
    OndrelMonitor monitor = Monitor("Peer without community");
    monitor.TimeoutSeconds = 2;

    const ProbeResult result = Check(monitor);

    EXPECT_FALSE(result.Up);
    EXPECT_FALSE(result.Failed);
    EXPECT_EQ(result.Error, "No answer.");
    EXPECT_EQ(result.Summary, "127.0.0.1:" + std::to_string(peer_->Port) +
                                  " did not answer SNMP within 2 seconds. Over v2c a device ignores a community it "
                                  "does not know, so check the community too.");
}

TEST_F(SnmpProbePeerTest, EveryV3UserSignsInWithItsProtocols) {
    struct Case {
        const char* User;
        SnmpAuth Auth;
        SnmpPrivacy Privacy;
        const char* Words;
    };
    const Case cases[] = {
        {"shaaes", SnmpAuth::Sha, SnmpPrivacy::Aes, "v3 as shaaes, signed with SHA, private with AES"},
        {"md5des", SnmpAuth::Md5, SnmpPrivacy::Des, "v3 as md5des, signed with MD5, private with DES"},
        {"sha256aes", SnmpAuth::Sha256, SnmpPrivacy::Aes, "v3 as sha256aes, signed with SHA256, private with AES"},
        {"sha512des", SnmpAuth::Sha512, SnmpPrivacy::Des, "v3 as sha512des, signed with SHA512, private with DES"},
        {"shaonly", SnmpAuth::Sha, SnmpPrivacy::None, "v3 as shaonly, signed with SHA"},
        {"plain", SnmpAuth::None, SnmpPrivacy::None, "v3 as plain, unsigned"},
    };
    for (const auto& c : cases) {
        const OndrelMonitor monitor = V3(c.User, c.Auth, c.Privacy);
        if (c.Auth != SnmpAuth::None) Save(monitor, "authpass123", "privpass123");

        const ProbeResult result = Check(monitor);

        EXPECT_TRUE(result.Up) << c.User << ": " << result.Summary;
        EXPECT_EQ(Detail(result, "Name"), "snmp-peer") << c.User;
        EXPECT_EQ(Detail(result, "Signs in"), c.Words) << c.User;
        EXPECT_TRUE(Detail(result, "Interfaces")) << c.User;
    }
}

TEST_F(SnmpProbePeerTest, WrongV3PasswordsFailTheCheckInTheAgentsWords) {
    struct Case {
        const char* Name;
        OndrelMonitor Monitor;
        std::string Password;
        std::optional<std::string> Privacy;
        std::string Message;
    };
    const Case cases[] = {
        {"wrong sign-in password", V3("shaaes", SnmpAuth::Sha, SnmpPrivacy::Aes), "wrongpass123", "privpass123",
         "SNMP v3 sign-in as shaaes failed: the sign-in password is wrong, or the device uses another sign-in protocol."},
        {"another sign-in protocol", V3("md5des", SnmpAuth::Sha, SnmpPrivacy::Des), "authpass123", "privpass123",
         "SNMP v3 sign-in as md5des failed: the sign-in password is wrong, or the device uses another sign-in "
         "protocol."},
        {"an unknown user", V3("nobody", SnmpAuth::Sha, SnmpPrivacy::Aes), "authpass123", "privpass123",
         "SNMP v3 sign-in as nobody failed: the device does not know the user."},
    };
    for (const auto& c : cases) {
        OndrelMonitor monitor = c.Monitor;
        monitor.Name = std::string(c.Name);
        monitor.TimeoutSeconds = 4;
        Save(monitor, c.Password, c.Privacy);

        const ProbeResult result = Check(monitor);

        EXPECT_FALSE(result.Up) << c.Name;
        EXPECT_TRUE(result.Failed) << c.Name;
        EXPECT_EQ(result.Summary, c.Message) << c.Name;
        EXPECT_EQ(result.Error, c.Message) << c.Name;
    }
}

// The agent drops a request it can not decrypt without a word, so a wrong privacy password reads
// as a device that does not answer.
TEST_F(SnmpProbePeerTest, TheSignInPasswordStandsInForAPrivacyPasswordThatIsNotSaved) {
    OndrelMonitor monitor = V3("sha256aes", SnmpAuth::Sha256, SnmpPrivacy::Aes);
    monitor.TimeoutSeconds = 2;
    Save(monitor, "authpass123");

    const ProbeResult result = Check(monitor);

    EXPECT_FALSE(result.Up);
    EXPECT_FALSE(result.Failed);
    EXPECT_EQ(result.Error, "No answer.");
    EXPECT_EQ(result.Summary, "127.0.0.1:" + std::to_string(peer_->Port) + " did not answer SNMP within 2 seconds.");

    // A user whose privacy password is its sign-in password needs only that one saved.
    OndrelMonitor same = V3("samepass", SnmpAuth::Sha, SnmpPrivacy::Aes);
    Save(same, "authpass123");
    const ProbeResult both = Check(same);
    EXPECT_TRUE(both.Up) << both.Summary;
    EXPECT_EQ(Detail(both, "Signs in"),
              "v3 as samepass, signed with SHA, private with AES, with the sign-in password, as no privacy password is "
              "saved");
}

TEST_F(SnmpProbePeerTest, APortWhereNothingTakesSnmpIsRefused) {
    std::uint16_t closed = 0;
    {
        boost::asio::io_context io;
        const boost::asio::ip::udp::socket socket(io, {boost::asio::ip::address_v4::loopback(), 0});
        closed = socket.local_endpoint().port();
    }
    OndrelMonitor monitor = Monitor("Nothing there");
    monitor.Port = closed;

    const ProbeResult result = Check(monitor);

    EXPECT_FALSE(result.Up);
    EXPECT_FALSE(result.Failed);
    EXPECT_EQ(result.Error, "No answer.");
    EXPECT_EQ(result.Summary, "127.0.0.1:" + std::to_string(closed) + " refused, as nothing takes SNMP there.");
}

}  // namespace
}  // namespace wrenhold::ondrel
