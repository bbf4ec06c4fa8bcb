#include "engine/probes/mail/MailProbe.h"

#include "core/http/TestCertificates.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/ProbeResultTesting.h"
#include "engine/probes/TcpTestServer.h"
#include "engine/probes/line/ScriptedLineServer.h"
#include "engine/probes/mail/MailTesting.h"
#include "engine/project/OndrelException.h"

#include <date/date.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono_literals;
using core::http::testing::LeafSpec;
using core::http::testing::TrustedTestRoot;
using testing::DetailsOf;
using testing::LinePeer;
using testing::MailMonitor;
using testing::MailProbeRig;
using testing::ScriptedLineServer;
using testing::WithoutTime;

class MailProbeConnectionTest : public ::testing::Test {
protected:
    ProbeResult Check(const OndrelMonitor& monitor, core::CancelToken cancel = {}) {
        return runtime_.RunSync(rig_.Probe().CheckAsync(monitor, now_, std::move(cancel)));
    }

    LeafSpec Leaf(std::string name, std::chrono::seconds notAfter = 24h) const {
        return LeafSpec{.CommonName = name, .DnsNames = {}, .IpAddresses = {name}, .NotAfter = notAfter};
    }

    core::Runtime runtime_;
    TrustedTestRoot root_;
    MailProbeRig rig_{root_.CaFile()};
    std::chrono::system_clock::time_point now_ = std::chrono::system_clock::now();
};

TEST_F(MailProbeConnectionTest, ARefusedConnectionIsDownNotFailed) {
    const std::int32_t closedPort = testing::ClosedPort();
    const ProbeResult result = Check(MailMonitor("smtp", closedPort, OndrelSecurity::Auto));
    EXPECT_EQ(result.Summary, "Could not connect to 127.0.0.1:" + std::to_string(closedPort) + ". Connection refused.");
    EXPECT_EQ(result.Error, "Connection refused");
    EXPECT_FALSE(result.Up);
    EXPECT_FALSE(result.Failed);
}

TEST_F(MailProbeConnectionTest, APortOutsideTheTcpRangeIsRefused) {
    for (const std::int32_t port : {0, 65536}) {
        try {
            (void)Check(MailMonitor("smtp", port, OndrelSecurity::Auto));
            FAIL() << "checked port " << port;
        } catch (const OndrelException& error) {
            EXPECT_EQ(std::string(error.what()),
                      "The port " + std::to_string(port) + " is not a TCP port; give the mail monitor a port from 1 to 65535.");
        }
    }
}

TEST_F(MailProbeConnectionTest, ACertificateForAnotherNameFailsTheHandshakeUnlessTrusted) {
    ScriptedLineServer server(
        [](LinePeer& peer) -> boost::asio::awaitable<void> {
            co_await peer.SendAsync("+OK POP3 ready\r\n");
            while (co_await peer.ReadLineAsync()) {
            }
        },
        root_.Authority().Issue(LeafSpec{.CommonName = "elsewhere", .DnsNames = {"elsewhere.test"}, .IpAddresses = {}}),
        true);
    OndrelMonitor monitor = MailMonitor("pop", server.Port(), OndrelSecurity::Tls);
    const ProbeResult refused = Check(monitor);
    const std::string reason = "The certificate is not valid: it is not for 127.0.0.1.";
    EXPECT_EQ(refused.Summary, "The TLS handshake with 127.0.0.1:" + std::to_string(server.Port()) + " failed. " + reason);
    EXPECT_EQ(refused.Error, reason);
    EXPECT_FALSE(refused.Up);
    EXPECT_FALSE(refused.Failed);

    monitor.TrustCertificate = true;
    const ProbeResult trusted = Check(monitor);
    EXPECT_TRUE(trusted.Up) << trusted.Summary;
    EXPECT_EQ(WithoutTime(trusted.Summary), "Answered on port " + std::to_string(server.Port()) + " in {ms}, TLS on.");
}

TEST_F(MailProbeConnectionTest, AConnectionClosedDuringTheHandshakeIsWordedAsClosed) {
    ScriptedLineServer server([](LinePeer&) -> boost::asio::awaitable<void> { co_return; });
    const ProbeResult result = Check(MailMonitor("imap", server.Port(), OndrelSecurity::Tls));
    const std::string reason = "The server closed the connection during the TLS handshake.";
    EXPECT_EQ(result.Summary, "127.0.0.1:" + std::to_string(server.Port()) + " closed the connection. " + reason);
    EXPECT_EQ(result.Error, reason);
    EXPECT_FALSE(result.Failed);
}

TEST_F(MailProbeConnectionTest, StartTlsUpgradesAndReportsTheCertificate) {
    ScriptedLineServer server(
        [](LinePeer& peer) -> boost::asio::awaitable<void> {
            co_await peer.SendAsync("220 mail.test ESMTP\r\n");
            co_await peer.ReadLineAsync();
            co_await peer.SendAsync("250-mail.test\r\n250-starttls\r\n250 SIZE 1000\r\n");
            co_await peer.ReadLineAsync();
            co_await peer.SendAsync("220 Go ahead\r\n");
            co_await peer.StartTlsAsync();
            co_await peer.ReadLineAsync();
            co_await peer.SendAsync("250-mail.test\r\n250 AUTH PLAIN\r\n");
            co_await peer.ReadLineAsync();
            co_await peer.SendAsync("235 Welcome\r\n");
            co_await peer.ReadLineAsync();
            co_await peer.SendAsync("250 OK\r\n");
            co_await peer.ReadLineAsync();
            co_await peer.SendAsync("250 OK\r\n");
            co_await peer.ReadLineAsync();
            co_await peer.SendAsync("250 Reset\r\n");
            while (co_await peer.ReadLineAsync()) {
            }
        },
        root_.Authority().Issue(Leaf("127.0.0.1", 12 * 24h + 1h)));
    const OndrelMonitor monitor = MailMonitor("smtp", server.Port(), OndrelSecurity::Auto, "probe", "postmaster@mail.test");
    rig_.SavePassword(monitor, "secret pw");

    const ProbeResult result = Check(monitor);

    EXPECT_TRUE(result.Up) << result.Summary;
    EXPECT_EQ(WithoutTime(result.Summary), "Answered on port " + std::to_string(server.Port()) +
                                               " in {ms}, TLS on, signed in as probe, accepts mail for postmaster@mail.test.");
    EXPECT_EQ(result.DaysLeft, 12);
    const std::string expiry =
        date::format("%F", std::chrono::floor<date::days>(now_ + 12 * 24h + 1h)) + ", in 12 days";
    EXPECT_THAT(DetailsOf(result),
                ::testing::ElementsAre(CheckDetail{"Greeting", "220 mail.test ESMTP"}, CheckDetail{"Security", "Tls13"},
                                       CheckDetail{"Signed in as", "probe"},
                                       CheckDetail{"Accepts mail for", "postmaster@mail.test"},
                                       CheckDetail{"Certificate expires", expiry}));
    EXPECT_TRUE(rig_.Certificates().Get("127.0.0.1", server.Port()).has_value());
    ASSERT_TRUE(server.WaitForScripts(5s));
    EXPECT_EQ(server.Received(),
              (std::vector<std::string>{"EHLO probe.wrenhold-ondrel.internal", "STARTTLS",
                                        "EHLO probe.wrenhold-ondrel.internal", "AUTH PLAIN AHByb2JlAHNlY3JldCBwdw==",
                                        "MAIL FROM:<probe@wrenhold-ondrel.internal>", "RCPT TO:<postmaster@mail.test>",
                                        "RSET", "QUIT"}));
}

TEST_F(MailProbeConnectionTest, ImplicitTlsSignsInWithTheFirstCommand) {
    ScriptedLineServer server(
        [](LinePeer& peer) -> boost::asio::awaitable<void> {
            co_await peer.SendAsync("* OK IMAP ready\r\n");
            co_await peer.ReadLineAsync();
            co_await peer.SendAsync("a3 OK Logged in\r\n");
            while (co_await peer.ReadLineAsync()) {
            }
        },
        root_.Authority().Issue(Leaf("127.0.0.1")), true);
    const OndrelMonitor monitor = MailMonitor("imap", server.Port(), OndrelSecurity::Tls, "probe");
    rig_.SavePassword(monitor, "a\"b\\c");

    const ProbeResult result = Check(monitor);

    EXPECT_TRUE(result.Up) << result.Summary;
    EXPECT_THAT(DetailsOf(result), ::testing::Contains(CheckDetail{"Greeting", "IMAP ready"}));
    ASSERT_TRUE(server.WaitForScripts(5s));
    EXPECT_EQ(server.Received(), (std::vector<std::string>{"a3 LOGIN \"probe\" \"a\\\"b\\\\c\"", "a4 LOGOUT"}));
}

TEST_F(MailProbeConnectionTest, GreetingsAreQuotedFromTheServersWords) {
    struct Case {
        std::string Protocol;
        std::vector<std::string> Lines;
        std::string Greeting;
    };
    for (const Case& c : std::vector<Case>{{"imap", {"* OK", "a1 OK"}, ""},
                                           {"imap", {"* ok   Dovecot ready.  ", "a1 OK"}, "Dovecot ready."},
                                           {"pop", {"+OK", "-ERR no"}, ""},
                                           {"pop", {"+OK  POP3 ready ", "-ERR no"}, "POP3 ready"}}) {
        ScriptedLineServer server([lines = c.Lines](LinePeer& peer) -> boost::asio::awaitable<void> {
            co_await peer.SendAsync(lines[0] + "\r\n");
            co_await peer.ReadLineAsync();
            co_await peer.SendAsync(lines[1] + "\r\n");
            while (co_await peer.ReadLineAsync()) {
            }
        });
        const ProbeResult result = Check(MailMonitor(c.Protocol, server.Port(), OndrelSecurity::Auto));
        EXPECT_TRUE(result.Up) << result.Summary;
        EXPECT_THAT(DetailsOf(result), ::testing::ElementsAre(CheckDetail{"Greeting", c.Greeting},
                                                              CheckDetail{"Security", "none"}))
            << c.Lines[0];
    }
}

TEST_F(MailProbeConnectionTest, TheTimeLimitEndsTheCheckAsCancelled) {
    ScriptedLineServer silent([](LinePeer& peer) -> boost::asio::awaitable<void> { co_await peer.WaitForCloseAsync(); });
    core::CancelSource limit;
    limit.CancelAfter(200ms);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW((void)Check(MailMonitor("smtp", silent.Port(), OndrelSecurity::Auto), limit.Token()),
                 core::OperationCanceledException);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    ASSERT_TRUE(silent.WaitForScripts(5s)) << "the probe left its connection open";
}

}  // namespace
}  // namespace wrenhold::ondrel
