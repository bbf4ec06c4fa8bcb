#include "engine/probes/ftp/FtpProbe.h"

#include "core/io/FileIo.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/Runtime.h"
#include "core/text/Text.h"
#include "engine/probes/ProbeResultTesting.h"
#include "engine/probes/ftp/FtpTesting.h"
#include "engine/probes/mail/MailTesting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The FTP probe against two vsftpd servers that require a data connection's TLS to resume the
// control connection's session, started by desktop/tests/peers/ftp-peer as this test's fixture.
namespace wrenhold::ondrel {
namespace {

using testing::DetailsOf;
using testing::FtpMonitor;
using testing::FtpProbeRig;
using testing::WithoutTime;

// What the fixture left in its folder: the servers' ports, their certificate and the local user.
class FtpPeer {
public:
    FtpPeer() {
        const char* folder = std::getenv("WRENHOLD_FTP_PEER");
        if (folder == nullptr) {
            unavailable_ = "WRENHOLD_FTP_PEER names no folder; run this test through ctest";
            return;
        }
        folder_ = folder;
        if (std::filesystem::exists(folder_ / "unavailable")) {
            unavailable_ = Read("unavailable");
        }
    }

    [[nodiscard]] const std::string& Unavailable() const noexcept { return unavailable_; }
    [[nodiscard]] std::filesystem::path CaFile() const { return folder_ / "ca.pem"; }
    [[nodiscard]] std::string Read(const char* name) const {
        return std::string(text::Trim(core::ReadFileBytes(folder_ / name)));
    }

private:
    std::filesystem::path folder_;
    std::string unavailable_;
};

enum class Server { Explicit, Implicit };

struct PeerCase {
    const char* Name;
    std::string Protocol;
    Server On;
    OndrelSecurity Security;
    // Sign in as the fixture's local user rather than anonymously.
    bool Local = false;
    bool WrongPassword = false;
    std::optional<std::string> Path{};
    // "{port}" stands for the port, "{ep}" for 127.0.0.1, a colon and the port, "{user}" for the
    // user, "{ms}" for the time and "{big}" for the names of the big folder within the probe's limit.
    std::string Summary{};
    bool Up = false;
    bool Tls = false;
};

void PrintTo(const PeerCase& c, std::ostream* out) { *out << c.Name; }

std::string Replaced(std::string text, const std::string& placeholder, const std::string& value) {
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

// How many names of equal length, each followed by CR LF, fall within the probe's limit, counting
// a name cut at the limit as one.
std::string NamesWithinLimit(std::size_t nameLength) {
    const std::size_t line = nameLength + 2;
    return std::to_string((FtpProbe::ListingLimit + line - 1) / line);
}

// The names in the big folder are "n" 240 times, a dash and five digits.
constexpr std::size_t BigNameLength = 246;

class FtpProbePeerTest : public ::testing::TestWithParam<PeerCase> {
protected:
    FtpPeer peer_;
    core::Runtime runtime_;
};

TEST_P(FtpProbePeerTest, ListsTheFolder) {
    if (!peer_.Unavailable().empty()) {
        GTEST_SKIP() << peer_.Unavailable();
    }
    const PeerCase& c = GetParam();
    FtpProbeRig rig(runtime_, peer_.CaFile());
    const std::string port = peer_.Read(c.On == Server::Explicit ? "explicit-port" : "implicit-port");
    const std::string user = c.Local ? peer_.Read("user") : "anonymous";
    const OndrelMonitor monitor = FtpMonitor(c.Protocol, std::stoi(port), c.Security,
                                             c.Local ? std::optional<std::string>(user) : std::nullopt, c.Path);
    if (c.Local) {
        rig.SavePassword(monitor, c.WrongPassword ? "not-the-password" : peer_.Read("password"));
    }
    // A server left waiting for the client to read would hold the check until this limit.
    core::CancelSource limit;
    limit.CancelAfter(std::chrono::seconds(60));

    const ProbeResult result =
        runtime_.RunSync(rig.Probe().CheckAsync(monitor, std::chrono::system_clock::now(), limit.Token()));

    std::string summary = Replaced(c.Summary, "{ep}", "127.0.0.1:" + port);
    summary = Replaced(Replaced(summary, "{port}", port), "{user}", user);
    summary = Replaced(summary, "{big}", NamesWithinLimit(BigNameLength));
    EXPECT_EQ(WithoutTime(result.Summary), summary);
    EXPECT_EQ(result.Up, c.Up);
    EXPECT_FALSE(result.Failed);
    EXPECT_FALSE(result.Degraded);
    if (c.Up) {
        const std::vector<CheckDetail> details = DetailsOf(result);
        ASSERT_EQ(details.size(), c.Tls ? 5U : 4U);
        EXPECT_EQ(details[0], (CheckDetail{.Name = "Greeting", .Value = "(vsFTPd 3.0.3)"}));
        EXPECT_EQ(details[1].Name, "Security");
        EXPECT_EQ(details[1].Value != "none", c.Tls);
        EXPECT_EQ(details[2], (CheckDetail{.Name = "Signed in as", .Value = user}));
        EXPECT_EQ(result.DaysLeft.has_value(), c.Tls);
        if (c.Tls) {
            EXPECT_EQ(details[4].Name, "Certificate expires");
        }
    }
}

const std::string TlsOn = "Signed in as {user} on port {port} in {ms}, TLS on, ";
const std::string NoTls = "Signed in as {user} on port {port} in {ms}, no TLS, ";

INSTANTIATE_TEST_SUITE_P(
    Vsftpd, FtpProbePeerTest,
    ::testing::Values(
        PeerCase{.Name = "AnonymousTurnsToTlsWhenOffered",
                 .Protocol = "ftp",
                 .On = Server::Explicit,
                 .Security = OndrelSecurity::Auto,
                 .Summary = TlsOn + "3 entries in the sign-in folder.",
                 .Up = true,
                 .Tls = true},
        PeerCase{.Name = "AnonymousWithSecurityNoneStaysPlain",
                 .Protocol = "ftp",
                 .On = Server::Explicit,
                 .Security = OndrelSecurity::None,
                 .Summary = NoTls + "3 entries in the sign-in folder.",
                 .Up = true},
        PeerCase{.Name = "LocalUserOverExplicitTls",
                 .Protocol = "ftps",
                 .On = Server::Explicit,
                 .Security = OndrelSecurity::StartTls,
                 .Local = true,
                 .Summary = TlsOn + "1 entry in the sign-in folder.",
                 .Up = true,
                 .Tls = true},
        PeerCase{.Name = "LocalUserOverImplicitTls",
                 .Protocol = "ftps",
                 .On = Server::Implicit,
                 .Security = OndrelSecurity::Tls,
                 .Local = true,
                 .Summary = TlsOn + "1 entry in the sign-in folder.",
                 .Up = true,
                 .Tls = true},
        PeerCase{.Name = "AListingBeyondTheLimitCountsTheNamesWithinItOverTls",
                 .Protocol = "ftps",
                 .On = Server::Implicit,
                 .Security = OndrelSecurity::Tls,
                 .Path = "/big",
                 .Summary = TlsOn + "{big} entries in /big.",
                 .Up = true,
                 .Tls = true},
        PeerCase{.Name = "AListingBeyondTheLimitCountsTheNamesWithinItWithoutTls",
                 .Protocol = "ftp",
                 .On = Server::Explicit,
                 .Security = OndrelSecurity::None,
                 .Path = "big",
                 .Summary = NoTls + "{big} entries in big.",
                 .Up = true},
        PeerCase{.Name = "AWrongPasswordIsRefused",
                 .Protocol = "ftps",
                 .On = Server::Implicit,
                 .Security = OndrelSecurity::Tls,
                 .Local = true,
                 .WrongPassword = true,
                 .Summary = "{ep} refused the password for {user}: 530 Login incorrect.."},
        PeerCase{.Name = "ALocalUserWithoutTlsIsRefusedByTheServer",
                 .Protocol = "ftp",
                 .On = Server::Explicit,
                 .Security = OndrelSecurity::None,
                 .Local = true,
                 .Summary = "{ep} refused the user {user}: 530 Non-anonymous sessions must use encryption.."},
        PeerCase{.Name = "AMissingFolderIsDown",
                 .Protocol = "ftp",
                 .On = Server::Explicit,
                 .Security = OndrelSecurity::Auto,
                 .Path = "/nowhere",
                 .Summary = "{ep} has no folder /nowhere for {user}: 550 Failed to change directory.."}));

}  // namespace
}  // namespace wrenhold::ondrel
