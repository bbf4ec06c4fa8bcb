#include "engine/probes/ftp/FtpProbe.h"

#include "core/http/TestCertificates.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/TcpTestServer.h"
#include "engine/probes/ftp/FtpTesting.h"
#include "engine/probes/line/ScriptedLineServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// How the FTP probe words a connection that could not be opened, secured or kept.
namespace wrenhold::ondrel {
namespace {

using core::http::testing::LeafSpec;
using core::http::testing::TrustedTestRoot;
using testing::FtpMonitor;
using testing::FtpProbeRig;
using testing::LinePeer;
using testing::ScriptedLineServer;

class FtpProbeConnectionTest : public ::testing::Test {
protected:
    ProbeResult Check(const OndrelMonitor& monitor) {
        return runtime_.RunSync(rig_.Probe().CheckAsync(monitor, std::chrono::system_clock::now(), {}));
    }

    core::Runtime runtime_;
    TrustedTestRoot root_;
    FtpProbeRig rig_{runtime_, root_.CaFile()};
};

TEST_F(FtpProbeConnectionTest, ARefusedConnectionIsDownNotFailed) {
    const std::uint16_t closed = testing::ClosedPort();
    const ProbeResult result = Check(FtpMonitor("ftp", closed, OndrelSecurity::Auto));
    EXPECT_EQ(result.Summary, "Could not connect to 127.0.0.1:" + std::to_string(closed) + ". Connection refused.");
    EXPECT_EQ(result.Error, "Connection refused");
    EXPECT_FALSE(result.Up);
    EXPECT_FALSE(result.Failed);
}

TEST_F(FtpProbeConnectionTest, ACertificateForAnotherNameFailsTheHandshake) {
    ScriptedLineServer server(
        [](LinePeer& peer) -> boost::asio::awaitable<void> {
            co_await peer.SendAsync("220 Files here\r\n");
            while (co_await peer.ReadLineAsync()) {
            }
        },
        root_.Authority().Issue(LeafSpec{.CommonName = "elsewhere", .DnsNames = {"elsewhere.test"}, .IpAddresses = {}}),
        true);
    const ProbeResult result = Check(FtpMonitor("ftps", server.Port(), OndrelSecurity::Tls));
    const std::string reason = "The certificate is not valid: it is not for 127.0.0.1.";
    EXPECT_EQ(result.Summary, "The TLS handshake with 127.0.0.1:" + std::to_string(server.Port()) + " failed. " + reason);
    EXPECT_EQ(result.Error, reason);
    EXPECT_FALSE(result.Up);
    EXPECT_FALSE(result.Failed);
}

TEST_F(FtpProbeConnectionTest, AConnectionClosedDuringTheHandshakeIsWordedAsClosed) {
    ScriptedLineServer server([](LinePeer&) -> boost::asio::awaitable<void> { co_return; });
    const ProbeResult result = Check(FtpMonitor("ftps", server.Port(), OndrelSecurity::Tls));
    const std::string reason = "The server closed the connection during the TLS handshake.";
    EXPECT_EQ(result.Summary, "127.0.0.1:" + std::to_string(server.Port()) + " closed the connection. " + reason);
    EXPECT_EQ(result.Error, reason);
    EXPECT_FALSE(result.Up);
    EXPECT_FALSE(result.Failed);
}

}  // namespace
}  // namespace wrenhold::ondrel
