#include "engine/probes/mail/MailProbe.h"

#include "core/http/TestCertificates.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/mail/DovecotPeer.h"
#include "engine/probes/mail/MailTesting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

// The mail probe against real servers: dovecot for IMAP and POP3, started here, and the aiosmtpd
// servers of desktop/tests/peers/smtp-peer.py, which runs this program.
namespace wrenhold::ondrel {
namespace {

using core::http::testing::LeafSpec;
using core::http::testing::TestIdentity;
using core::http::testing::TrustedTestRoot;
using testing::DovecotPeer;
using testing::MailMonitor;
using testing::MailProbeRig;
using testing::WithoutTime;

enum class Port { Imap, Imaps, Pop3, Pop3s, SmtpStartTls, SmtpPlain };

struct PeerCase {
    const char* Name;
    std::string Protocol;
    Port On;
    OndrelSecurity Security;
    std::optional<std::string> User{};
    std::optional<std::string> Password{};
    std::optional<std::string> To{};
    // "{port}" stands for the port, "{ep}" for 127.0.0.1, a colon and the port, "{ms}" for the time.
    std::string Summary{};
    bool Up = false;
};

void PrintTo(const PeerCase& c, std::ostream* out) { *out << c.Name; }

class MailProbePeerTest : public ::testing::TestWithParam<PeerCase> {
protected:
    static void SetUpTestSuite() {
        root_ = std::make_unique<TrustedTestRoot>();
        identity_ = std::make_unique<TestIdentity>(
            root_->Authority().Issue(LeafSpec{.CommonName = "127.0.0.1", .DnsNames = {}, .IpAddresses = {"127.0.0.1"}}));
        dovecot_ = std::make_unique<DovecotPeer>(*identity_);
    }
    static void TearDownTestSuite() {
        dovecot_.reset();
        identity_.reset();
        root_.reset();
    }

    static std::string Env(const char* name) {
        const char* value = std::getenv(name);
        return value == nullptr ? std::string() : std::string(value);
    }

    static std::uint16_t PortOf(Port port) {
        switch (port) {
        case Port::Imap:
            return dovecot_->Imap;
        case Port::Imaps:
            return dovecot_->Imaps;
        case Port::Pop3:
            return dovecot_->Pop3;
        case Port::Pop3s:
            return dovecot_->Pop3s;
        case Port::SmtpStartTls:
            return static_cast<std::uint16_t>(std::stoi(Env("WRENHOLD_SMTP_STARTTLS_PORT")));
        case Port::SmtpPlain:
            return static_cast<std::uint16_t>(std::stoi(Env("WRENHOLD_SMTP_PLAIN_PORT")));
        }
        return 0;
    }

    core::Runtime runtime_;
    static inline std::unique_ptr<TrustedTestRoot> root_;
    static inline std::unique_ptr<TestIdentity> identity_;
    static inline std::unique_ptr<DovecotPeer> dovecot_;
};

TEST_P(MailProbePeerTest, ChecksTheServer) {
    const PeerCase& c = GetParam();
    const bool smtp = c.On == Port::SmtpStartTls || c.On == Port::SmtpPlain;
    if (smtp) {
        ASSERT_FALSE(Env("WRENHOLD_SMTP_CA").empty()) << "run through desktop/tests/peers/smtp-peer.py";
    } else if (!dovecot_->Unavailable().empty()) {
        GTEST_SKIP() << "skipped: " << dovecot_->Unavailable();
    }
    MailProbeRig rig(smtp ? std::filesystem::path(Env("WRENHOLD_SMTP_CA")) : root_->CaFile());
    const std::uint16_t port = PortOf(c.On);
    const OndrelMonitor monitor = MailMonitor(c.Protocol, port, c.Security, c.User, c.To);
    if (c.Password) {
        rig.SavePassword(monitor, *c.Password);
    }

    const auto now = std::chrono::system_clock::now();
    const ProbeResult result = runtime_.RunSync(rig.Probe().CheckAsync(monitor, now, {}));

    std::string summary = c.Summary;
    for (const auto& [placeholder, value] :
         {std::pair<std::string, std::string>{"{ep}", "127.0.0.1:" + std::to_string(port)},
          std::pair<std::string, std::string>{"{port}", std::to_string(port)}}) {
        for (auto at = summary.find(placeholder); at != std::string::npos; at = summary.find(placeholder)) {
            summary.replace(at, placeholder.size(), value);
        }
    }
    EXPECT_EQ(WithoutTime(result.Summary), summary);
    EXPECT_EQ(result.Up, c.Up);
    EXPECT_FALSE(result.Failed);
    const bool secure = result.Up && result.Summary.find("TLS on") != std::string::npos;
    if (secure) {
        // Both servers' certificates were made for a day.
        EXPECT_EQ(result.DaysLeft, 0);
        ASSERT_TRUE(result.Details);
        EXPECT_THAT(result.Details->Items(), ::testing::Contains(CheckDetail{"Security", "Tls13"}));
    }
}

const std::string DovecotGreeting = "Answered on port {port} in {ms}, TLS on, signed in as probe.";

INSTANTIATE_TEST_SUITE_P(
    Dovecot, MailProbePeerTest,
    ::testing::Values(
        PeerCase{"ImapStartTls", "imap", Port::Imap, OndrelSecurity::StartTls, "probe", "secret", {}, DovecotGreeting, true},
        PeerCase{"ImapAutoUpgrades", "imap", Port::Imap, OndrelSecurity::Auto, "probe", "secret", {}, DovecotGreeting, true},
        PeerCase{"ImapImplicitTls", "imap", Port::Imaps, OndrelSecurity::Tls, "probe", "secret", {}, DovecotGreeting, true},
        PeerCase{"ImapInTheClear", "imap", Port::Imap, OndrelSecurity::None, "probe", "secret", {},
                 "Answered on port {port} in {ms}, no TLS, signed in as probe.", true},
        PeerCase{"ImapWrongPassword", "imap", Port::Imap, OndrelSecurity::StartTls, "probe", "wrong", {},
                 "{ep} refused the password for probe: NO [AUTHENTICATIONFAILED] Authentication failed.."},
        PeerCase{"ImapsWrongPassword", "imap", Port::Imaps, OndrelSecurity::Tls, "probe", "wrong", {},
                 "{ep} refused the password for probe: NO [AUTHENTICATIONFAILED] Authentication failed.."},
        PeerCase{"PopStls", "pop", Port::Pop3, OndrelSecurity::StartTls, "probe", "secret", {}, DovecotGreeting, true},
        PeerCase{"PopImplicitTls", "pop", Port::Pop3s, OndrelSecurity::Tls, "probe", "secret", {}, DovecotGreeting, true},
        PeerCase{"PopWrongPassword", "pop", Port::Pop3, OndrelSecurity::StartTls, "probe", "wrong", {},
                 "{ep} refused the password for probe: -ERR [AUTH] Authentication failed.."},
        PeerCase{"Pop3sWrongPassword", "pop", Port::Pop3s, OndrelSecurity::Tls, "probe", "wrong", {},
                 "{ep} refused the password for probe: -ERR [AUTH] Authentication failed.."}),
    [](const ::testing::TestParamInfo<PeerCase>& param) { return std::string(param.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    Smtp, MailProbePeerTest,
    ::testing::Values(
        PeerCase{"StartTlsAndSignIn", "smtp", Port::SmtpStartTls, OndrelSecurity::Auto, "alerts", " s3cret pw ",
                 "probe@mail.test", "Answered on port {port} in {ms}, TLS on, signed in as alerts, accepts mail for probe@mail.test.",
                 true},
        PeerCase{"WrongPassword", "smtp", Port::SmtpStartTls, OndrelSecurity::StartTls, "alerts", "wrong", {},
                 "{ep} refused the password for alerts: 535 5.7.8 Authentication credentials invalid."},
        PeerCase{"PlainWithRecipient", "smtp", Port::SmtpPlain, OndrelSecurity::Auto, {}, {}, "probe@mail.test",
                 "Answered on port {port} in {ms}, no TLS, accepts mail for probe@mail.test.", true},
        PeerCase{"PlainServerKeepsThePassword", "smtp", Port::SmtpPlain, OndrelSecurity::Auto, "alerts", " s3cret pw ", {},
                 "{ep} offers no TLS, so the password for alerts was not sent. Set \"security\": \"none\" to send it in "
                 "the clear inside your own network."},
        PeerCase{"PlainServerOffersNoStartTls", "smtp", Port::SmtpPlain, OndrelSecurity::StartTls, {}, {}, {},
                 "{ep} does not offer STARTTLS."}),
    [](const ::testing::TestParamInfo<PeerCase>& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace wrenhold::ondrel
