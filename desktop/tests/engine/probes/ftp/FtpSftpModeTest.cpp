#include "engine/probes/ftp/FtpProbe.h"

#include "core/runtime/Runtime.h"
#include "engine/probes/ProbeResultTesting.h"
#include "engine/probes/ftp/FtpTesting.h"
#include "engine/probes/mail/MailTesting.h"
#include "engine/probes/ssh/GeneratedKeys.h"
#include "engine/probes/ssh/SshPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The SFTP mode of the FTP probe against the OpenSSH server of the EnginePeers fixture, whose user's
// home holds the folder "three" with three entries.
namespace wrenhold::ondrel {
namespace {

using testing::DetailsOf;
using testing::FtpMonitor;
using testing::FtpProbeRig;
using testing::WithoutTime;

// A fingerprint of the right shape that is not the server's.
const std::string OtherFingerprint = "SHA256:" + std::string(43, 'A');

class FtpSftpModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        peer_ = test::SshPeer::Find();
        if (!peer_.Unavailable().empty()) GTEST_SKIP() << "skipped: " << peer_.Unavailable();
    }

    // An sftp monitor of the peer's user with the given pinned key.
    [[nodiscard]] OndrelMonitor Monitor(std::optional<std::string> hostKey,
                                        std::optional<std::string> path = std::nullopt) const {
        OndrelMonitor monitor = FtpMonitor("sftp", peer_.Port, OndrelSecurity::Auto, peer_.User, std::move(path));
        monitor.HostKey = std::move(hostKey);
        monitor.TimeoutSeconds = 20;
        return monitor;
    }

    ProbeResult Check(const OndrelMonitor& monitor) {
        return runtime_.RunSync(rig_.Probe().CheckAsync(monitor, std::chrono::system_clock::now(), {}));
    }

    [[nodiscard]] std::string Endpoint() const { return "127.0.0.1:" + std::to_string(peer_.Port); }

    test::SshPeer peer_;
    core::Runtime runtime_;
    FtpProbeRig rig_{runtime_};
};

TEST_F(FtpSftpModeTest, AKeyThatIsNotPinnedFailsTheCheckAndNamesTheServersKey) {
    const OndrelMonitor monitor = Monitor(std::nullopt);
    rig_.SavePassword(monitor, peer_.Password);

    const ProbeResult result = Check(monitor);

    EXPECT_FALSE(result.Up);
    EXPECT_TRUE(result.Failed);
    EXPECT_EQ(result.Error, "The host key is not pinned.");
    EXPECT_EQ(result.Summary, Endpoint() + " answers SSH, but its host key is not pinned, so nothing was sent to it. "
                                           "Its key is " + peer_.Fingerprint +
                                  ". Check that is the server's, such as with ssh-keyscan on it piped to ssh-keygen "
                                  "-lf -, and put it in \"hostKey\".");
    EXPECT_EQ(DetailsOf(result), (std::vector<CheckDetail>{{.Name = "Host key", .Value = peer_.Fingerprint}}));
    EXPECT_TRUE(result.ResponseMs);
}

TEST_F(FtpSftpModeTest, AKeyThatChangedIsDownWithBothKeys) {
    const OndrelMonitor monitor = Monitor(OtherFingerprint);
    rig_.SavePassword(monitor, peer_.Password);

    const ProbeResult result = Check(monitor);

    EXPECT_FALSE(result.Up);
    EXPECT_FALSE(result.Failed);
    EXPECT_EQ(result.Error, "The host key changed.");
    EXPECT_EQ(result.Summary, Endpoint() + " showed the host key " + peer_.Fingerprint + ", not the " +
                                  OtherFingerprint +
                                  " pinned for it, so nothing was sent. The server may have been rebuilt, or someone "
                                  "may be in between. Pin the new key only once you know it is the server's.");
}

TEST_F(FtpSftpModeTest, APinnedKeyAndTheRightPasswordSignInAndCountTheFolder) {
    const OndrelMonitor monitor = Monitor(peer_.Fingerprint, "three");
    rig_.SavePassword(monitor, peer_.Password);

    const ProbeResult result = Check(monitor);

    EXPECT_TRUE(result.Up) << result.Summary;
    EXPECT_FALSE(result.Failed);
    EXPECT_FALSE(result.Error);
    EXPECT_EQ(WithoutTime(result.Summary), "Signed in as " + peer_.User + " and listed three in {ms}.");
    const std::vector<CheckDetail> details = DetailsOf(result);
    ASSERT_EQ(details.size(), 4U);
    EXPECT_EQ(details[0].Name, "Server");
    EXPECT_TRUE(details[0].Value.value_or("").starts_with("SSH-2.0-OpenSSH_")) << details[0].Value.value_or("");
    EXPECT_EQ(details[1], (CheckDetail{.Name = "Host key", .Value = peer_.Fingerprint}));
    EXPECT_EQ(details[2], (CheckDetail{.Name = "Signed in as", .Value = peer_.User + ", with a password"}));
    EXPECT_EQ(details[3], (CheckDetail{.Name = "Listed", .Value = "three, 3 entries"}));
}

TEST_F(FtpSftpModeTest, APrivateKeySignsInToTheSignInFolder) {
    test::GeneratedKeys keys;
    const std::string key = keys.Make("ed25519", 0, "", "");
    peer_.Authorize(key, std::nullopt);
    OndrelMonitor monitor = Monitor(peer_.Fingerprint);
    monitor.SshKey = true;
    rig_.SavePrivateKey(monitor, key, std::nullopt);

    const ProbeResult result = Check(monitor);

    EXPECT_TRUE(result.Up) << result.Summary;
    EXPECT_EQ(WithoutTime(result.Summary), "Signed in as " + peer_.User + " and listed the sign-in folder in {ms}.");
    const std::vector<CheckDetail> details = DetailsOf(result);
    ASSERT_EQ(details.size(), 4U);
    EXPECT_EQ(details[2], (CheckDetail{.Name = "Signed in as", .Value = peer_.User + ", with a private key"}));
    EXPECT_EQ(details[3], (CheckDetail{.Name = "Listed", .Value = "the sign-in folder, 3 entries"}));
}

TEST_F(FtpSftpModeTest, ARefusedSignInIsDownWithTheSessionsProblem) {
    const OndrelMonitor monitor = Monitor(peer_.Fingerprint);
    rig_.SavePassword(monitor, "not-the-password");

    const ProbeResult result = Check(monitor);

    EXPECT_FALSE(result.Up);
    EXPECT_FALSE(result.Failed);
    ASSERT_TRUE(result.Error);
    EXPECT_FALSE(result.Error->empty());
    EXPECT_EQ(result.Summary, Endpoint() + ": " + *result.Error);
    EXPECT_EQ(DetailsOf(result), (std::vector<CheckDetail>{{.Name = "Host key", .Value = peer_.Fingerprint}}));
}

struct MissingCase {
    const char* Name;
    bool SshKey;
    const char* Error;
};

// Test names show the case's name.
void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.Name; }

class FtpSftpModeMissingTest : public ::testing::TestWithParam<MissingCase> {
protected:
    core::Runtime runtime_;
    FtpProbeRig rig_{runtime_};
};

TEST_P(FtpSftpModeMissingTest, NothingSavedIsAFailedCheckWithoutConnecting) {
    // A port nothing listens on: a probe that connected would say it could not.
    OndrelMonitor monitor = FtpMonitor("sftp", 1, OndrelSecurity::Auto, "probe");
    monitor.SshKey = GetParam().SshKey;
    monitor.HostKey = OtherFingerprint;

    const ProbeResult result = runtime_.RunSync(rig_.Probe().CheckAsync(monitor, std::chrono::system_clock::now(), {}));

    EXPECT_EQ(result, (ProbeResult{.Up = false,
                                   .Summary = "Save the password of Files sftp.",
                                   .Error = GetParam().Error,
                                   .Failed = true}));
}

INSTANTIATE_TEST_SUITE_P(Secrets, FtpSftpModeMissingTest,
                         ::testing::Values(MissingCase{"Password", false, "The password is not saved."},
                                           MissingCase{"PrivateKey", true, "The private key is not saved."}),
                         [](const ::testing::TestParamInfo<MissingCase>& param) {
                             return std::string(param.param.Name);
                         });

}  // namespace
}  // namespace wrenhold::ondrel
