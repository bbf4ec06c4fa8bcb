#include "engine/probes/ftp/FtpProbe.h"

#include "core/runtime/Runtime.h"
#include "engine/probes/ProbeResultTesting.h"
#include "engine/probes/TcpTestServer.h"
#include "engine/probes/ftp/FtpTesting.h"
#include "engine/probes/line/ScriptedLineServer.h"
#include "engine/probes/mail/MailTesting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The SSH mode of the FTP probe: an "sftp" monitor without a user against scripted servers.
namespace wrenhold::ondrel {
namespace {

using namespace std::chrono_literals;
using testing::DetailsOf;
using testing::FtpMonitor;
using testing::FtpProbeRig;
using testing::Plays;
using testing::ScriptedLineServer;
using testing::WithoutTime;

struct SshCase {
    const char* Name;
    std::vector<std::string> Steps{};
    // "{ep}" stands for 127.0.0.1, a colon and the port, "{port}" for the port, "{ms}" for the time.
    std::string Summary{};
    bool Up = false;
    // The "Server" detail of a server that identified itself.
    std::string Server{};
};

void PrintTo(const SshCase& c, std::ostream* out) { *out << c.Name; }

std::string Replaced(std::string text, const std::string& placeholder, const std::string& value) {
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

class FtpSshModeTest : public ::testing::TestWithParam<SshCase> {
protected:
    core::Runtime runtime_;
    FtpProbeRig rig_{runtime_};
};

TEST_P(FtpSshModeTest, ReportsTheServersSoftware) {
    const SshCase& c = GetParam();
    ScriptedLineServer server(Plays(c.Steps));
    const OndrelMonitor monitor = FtpMonitor("sftp", server.Port(), OndrelSecurity::Auto);

    const ProbeResult result = runtime_.RunSync(rig_.Probe().CheckAsync(monitor, std::chrono::system_clock::now(), {}));

    const std::string port = std::to_string(server.Port());
    const std::string summary = Replaced(Replaced(c.Summary, "{ep}", "127.0.0.1:" + port), "{port}", port);
    EXPECT_EQ(WithoutTime(result.Summary), summary);
    EXPECT_EQ(result.Up, c.Up);
    EXPECT_FALSE(result.Failed);
    EXPECT_FALSE(result.Degraded);
    if (c.Up) {
        EXPECT_FALSE(result.Error);
        EXPECT_TRUE(result.ResponseMs);
        EXPECT_EQ(DetailsOf(result), (std::vector<CheckDetail>{{.Name = "Server", .Value = c.Server}}));
        ASSERT_TRUE(server.WaitForScripts(5s));
        EXPECT_EQ(server.Received(), std::vector<std::string>{"SSH-2.0-Wrenhold_Ondrel"});
    } else {
        EXPECT_EQ(result.Error, summary);
        EXPECT_FALSE(result.ResponseMs);
        EXPECT_FALSE(result.Details);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FtpSshModeTest,
    ::testing::Values(
        SshCase{.Name = "LinesBeforeTheIdentificationAreSkipped",
                .Steps = {"Authorised users only", "ssh-2.0-not-this-one", "", "SSH-2.0-OpenSSH_9.6p1 Ubuntu-3", "<"},
                .Summary = "Answers SSH on port {port} in {ms}: OpenSSH_9.6p1. Signing in is not checked.",
                .Up = true,
                .Server = "SSH-2.0-OpenSSH_9.6p1 Ubuntu-3"},
        SshCase{.Name = "SoftwareWithoutCommentsIsTheWholeRest",
                .Steps = {"SSH-2.0-dropbear_2022.83", "<"},
                .Summary = "Answers SSH on port {port} in {ms}: dropbear_2022.83. Signing in is not checked.",
                .Up = true,
                .Server = "SSH-2.0-dropbear_2022.83"},
        SshCase{.Name = "AnIdentificationOfEightCharactersIsTheSoftware",
                .Steps = {"SSH-2.0-", "<"},
                .Summary = "Answers SSH on port {port} in {ms}: SSH-2.0-. Signing in is not checked.",
                .Up = true,
                .Server = "SSH-2.0-"},
        SshCase{.Name = "ALongIdentificationIsCutInTheDetail",
                .Steps = {"SSH-2.0-Long " + std::string(200, 'x'), "<"},
                .Summary = "Answers SSH on port {port} in {ms}: Long. Signing in is not checked.",
                .Up = true,
                .Server = "SSH-2.0-Long " + std::string(107, 'x') + "..."},
        SshCase{.Name = "AServerThatClosesFirstIsDown",
                .Steps = {"This is not an SSH server"},
                .Summary = "{ep} closed the connection before identifying itself."},
        SshCase{.Name = "AnOverlongLineIsDown",
                .Steps = {std::string(20000, 'x'), "<<"},
                .Summary = "The server sent a line longer than 8 KB, which is not a line in its protocol."}));

TEST(FtpSshModeConnectionTest, ARefusedConnectionIsDown) {
    core::Runtime runtime;
    FtpProbeRig rig(runtime);
    const std::uint16_t closed = testing::ClosedPort();
    const ProbeResult result =
        runtime.RunSync(rig.Probe().CheckAsync(FtpMonitor("sftp", closed, OndrelSecurity::Auto),
                                               std::chrono::system_clock::now(), {}));
    EXPECT_EQ(result.Summary, "Could not connect to 127.0.0.1:" + std::to_string(closed) + ". Connection refused.");
    EXPECT_EQ(result.Error, "Connection refused");
    EXPECT_FALSE(result.Up);
    EXPECT_FALSE(result.Failed);
}

TEST(FtpSshModeConnectionTest, AResetConnectionIsWordedAsClosed) {
    core::Runtime runtime;
    FtpProbeRig rig(runtime);
    // Closing with a zero linger time resets the connection instead of ending it; only an explicit
    // close keeps the linger time, as destroying the socket clears it. The pause lets the client
    // finish connecting first, or the reset would be the connection's failure to open.
    testing::TcpTestServer server([](boost::asio::ip::tcp::socket& socket) -> boost::asio::awaitable<void> {
        co_await testing::SleepAsync(500ms);
        socket.set_option(boost::asio::socket_base::linger(true, 0));
        socket.close();
    });
    const ProbeResult result = runtime.RunSync(rig.Probe().CheckAsync(
        FtpMonitor("sftp", server.Port(), OndrelSecurity::Auto), std::chrono::system_clock::now(), {}));
    EXPECT_EQ(result.Summary, "127.0.0.1:" + std::to_string(server.Port()) +
                                  " closed the connection. Connection reset by peer.");
    EXPECT_EQ(result.Error, "Connection reset by peer.");
    EXPECT_FALSE(result.Up);
    EXPECT_FALSE(result.Failed);
}

}  // namespace
}  // namespace wrenhold::ondrel
