#include "engine/probes/ftp/FtpProbe.h"

#include "core/runtime/CancelSource.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/ProbeResultTesting.h"
#include "engine/probes/TcpTestServer.h"
#include "engine/probes/ftp/FtpTesting.h"
#include "engine/probes/line/ScriptedLineServer.h"
#include "engine/probes/mail/MailTesting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The FTP dialogue against scripted servers in the test process: each reply the probe judges, the
// passive data connection, and the words of every refusal.
namespace wrenhold::ondrel {
namespace {

using namespace std::chrono_literals;
using testing::DetailsOf;
using testing::FtpMonitor;
using testing::FtpProbeRig;
using testing::Plays;
using testing::ScriptedLineServer;
using testing::TcpTestServer;
using testing::WithoutTime;

std::string Replaced(std::string text, const std::string& placeholder, const std::string& value) {
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

// A port as the last two numbers of a PASV reply: its high and its low byte.
std::string PassiveBytes(std::uint16_t port) { return std::to_string(port / 256) + "," + std::to_string(port % 256); }

const std::string Anonymous = "PASS " + std::string(FtpProbe::AnonymousPassword);

struct DialogueCase {
    const char* Name;
    std::string Protocol = "ftp";
    OndrelSecurity Security = OndrelSecurity::Auto;
    std::optional<std::string> User{};
    std::optional<std::string> Password{};
    std::optional<std::string> Path{};
    // The server's steps; "{data}" stands for the data server's port as a PASV reply's last two
    // numbers.
    std::vector<std::string> Steps{};
    // What the data server sends on each connection.
    std::string Listing{};
    // "{ep}" stands for 127.0.0.1, a colon and the port, "{port}" for the port, "{ms}" for the time.
    std::string Summary{};
    bool Up = false;
    bool Degraded = false;
    bool Failed = false;
    // The lines the server got, when the case looks at them.
    std::optional<std::vector<std::string>> Received{};
    // The detail "Listing" or "Entries" of a check that signed in.
    std::optional<CheckDetail> Listed{};
    // The first line of the greeting after its code.
    std::string Greeting = "Files here";
};

void PrintTo(const DialogueCase& c, std::ostream* out) { *out << c.Name; }

class FtpProbeDialogueTest : public ::testing::TestWithParam<DialogueCase> {
protected:
    core::Runtime runtime_;
    FtpProbeRig rig_{runtime_};
};

TEST_P(FtpProbeDialogueTest, WordsWhatTheServerDid) {
    const DialogueCase& c = GetParam();
    TcpTestServer data([listing = c.Listing](boost::asio::ip::tcp::socket& socket) -> boost::asio::awaitable<void> {
        co_await testing::WriteAsync(socket, listing);
    });
    std::vector<std::string> steps;
    for (const std::string& step : c.Steps) {
        steps.push_back(Replaced(step, "{data}", PassiveBytes(data.Port())));
    }
    ScriptedLineServer server(Plays(std::move(steps)));
    const OndrelMonitor monitor = FtpMonitor(c.Protocol, server.Port(), c.Security, c.User, c.Path);
    if (c.Password) {
        rig_.SavePassword(monitor, *c.Password);
    }

    // A dialogue that went astray ends as a cancelled check rather than holding the test.
    core::CancelSource limit;
    limit.CancelAfter(20s);

    const ProbeResult result =
        runtime_.RunSync(rig_.Probe().CheckAsync(monitor, std::chrono::system_clock::now(), limit.Token()));

    const std::string port = std::to_string(server.Port());
    const std::string summary = Replaced(Replaced(c.Summary, "{ep}", "127.0.0.1:" + port), "{port}", port);
    EXPECT_EQ(WithoutTime(result.Summary), summary);
    EXPECT_EQ(result.Up, c.Up);
    EXPECT_EQ(result.Degraded, c.Degraded);
    EXPECT_EQ(result.Failed, c.Failed);
    if (c.Up) {
        EXPECT_FALSE(result.Error);
        EXPECT_TRUE(result.ResponseMs);
        const std::vector<CheckDetail> details = DetailsOf(result);
        ASSERT_EQ(details.size(), 4U);
        EXPECT_EQ(details[0], (CheckDetail{.Name = "Greeting", .Value = c.Greeting}));
        EXPECT_EQ(details[1], (CheckDetail{.Name = "Security", .Value = "none"}));
        EXPECT_EQ(details[2], (CheckDetail{.Name = "Signed in as", .Value = c.User.value_or("anonymous")}));
        EXPECT_EQ(details[3], c.Listed);
    } else {
        EXPECT_EQ(result.Error, c.Failed ? "The password is not saved." : summary);
        EXPECT_FALSE(result.ResponseMs);
        EXPECT_FALSE(result.Details);
    }
    if (c.Received) {
        ASSERT_TRUE(server.WaitForScripts(5s));
        EXPECT_EQ(server.Received(), *c.Received);
        if (c.Received->empty()) {
            EXPECT_EQ(server.Connections(), 0);
        }
    }
    if (c.Password) {
        EXPECT_THAT(result.Summary, ::testing::Not(::testing::HasSubstr(*c.Password)));
    }
}

// The usual dialogue up to the listing: greeting, AUTH TLS refused, anonymous sign-in.
std::vector<std::string> SignedIn(std::vector<std::string> rest) {
    std::vector<std::string> steps{"220 Files here", "<", "500 AUTH not understood", "<", "331 Any password", "<",
                                   "230 Welcome"};
    steps.insert(steps.end(), rest.begin(), rest.end());
    return steps;
}

const std::string Listed = "Signed in as anonymous on port {port} in {ms}, no TLS, ";
const std::string NotListed = Listed + "but the sign-in folder could not be listed. ";

INSTANTIATE_TEST_SUITE_P(
    Cases, FtpProbeDialogueTest,
    ::testing::Values(
        DialogueCase{
            .Name = "AnonymousWithoutTlsCountsTheNonBlankNames",
            // The PASV reply names another host: the data connection still goes to the monitor's.
            .Steps = SignedIn({"<", "227 Entering Passive Mode (127,0,0,2,{data})", "<", "150 Here it comes", "226 Done",
                               "<<"}),
            .Listing = "alpha.txt\r\n\r\n  beta  \r\n   \r\ngamma\r\n",
            .Summary = Listed + "3 entries in the sign-in folder.",
            .Up = true,
            .Received = std::vector<std::string>{"AUTH TLS", "USER anonymous", Anonymous, "PASV", "NLST", "QUIT"},
            .Listed = CheckDetail{.Name = "Entries", .Value = "3 in the sign-in folder"}},
        DialogueCase{.Name = "OneNameIsOneEntryAndAListingMayEndWith250",
                     .Steps = SignedIn({"<", "227 =127,0,0,1,{data}", "<", "125 Already open", "250 Done", "<<"}),
                     .Listing = "only",
                     .Summary = Listed + "1 entry in the sign-in folder.",
                     .Up = true,
                     .Listed = CheckDetail{.Name = "Entries", .Value = "1 in the sign-in folder"}},
        DialogueCase{
            .Name = "MultiLineRepliesAreReadToTheirEnd",
            .Path = "/pub",
            .Steps = {"220-Welcome to the archive", "220-  mirrors are listed in /pub", "220 Ready", "<",
                      "500-Not here", "500 Really not", "<", "331-Send your address", "331-as the password", "331 now", "<",
                      "230-Hello", "230 In", "<", "250-Folder changed", "250 OK", "<",
                      "227-Entering Passive Mode (127,0,0,1,{data})", "227 OK", "<", "150 Go", "226-Done",
                      "226 Bye", "<<"},
            .Listing = "a\nb\n",
            .Summary = "Signed in as anonymous on port {port} in {ms}, no TLS, 2 entries in /pub.",
            .Up = true,
            .Received = std::vector<std::string>{"AUTH TLS", "USER anonymous", Anonymous, "CWD /pub", "PASV", "NLST",
                                                 "QUIT"},
            .Listed = CheckDetail{.Name = "Entries", .Value = "2 in /pub"},
            .Greeting = "Welcome to the archive"},
        DialogueCase{.Name = "UserSignedInWithoutPasswordSendsNoPass",
                     .Security = OndrelSecurity::None,
                     .User = "probe",
                     .Password = "pw-secret",
                     .Steps = {"220 Files here", "<", "230 Trusted host", "<", "227 (127,0,0,1,{data})", "<", "150 Go",
                               "226 Done", "<<"},
                     .Listing = "x\ny\n",
                     .Summary = "Signed in as probe on port {port} in {ms}, no TLS, 2 entries in the sign-in folder.",
                     .Up = true,
                     .Received = std::vector<std::string>{"USER probe", "PASV", "NLST", "QUIT"},
                     .Listed = CheckDetail{.Name = "Entries", .Value = "2 in the sign-in folder"}},
        DialogueCase{
            .Name = "SecurityNoneSendsANamedUsersPasswordInTheClear",
            .Security = OndrelSecurity::None,
            .User = "probe",
            .Password = "pw-secret",
            .Steps = {"220 Files here", "<", "331 Password", "<", "230 In", "<", "227 (127,0,0,1,{data})", "<", "150 Go",
                      "226 Done", "<<"},
            .Summary = "Signed in as probe on port {port} in {ms}, no TLS, 0 entries in the sign-in folder.",
            .Up = true,
            .Received = std::vector<std::string>{"USER probe", "PASS pw-secret", "PASV", "NLST", "QUIT"},
            .Listed = CheckDetail{.Name = "Entries", .Value = "0 in the sign-in folder"}},
        DialogueCase{.Name = "NlstRefusedIsDegraded",
                     .Steps = SignedIn({"<", "227 (127,0,0,1,{data})", "<", "550 No files found", "<<"}),
                     .Summary = NotListed + "NLST was answered with 550 No files found.",
                     .Up = true,
                     .Degraded = true,
                     .Listed = CheckDetail{.Name = "Listing", .Value = "NLST was answered with 550 No files found."}},
        DialogueCase{.Name = "PasvWithoutNumbersIsDegraded",
                     .Steps = SignedIn({"<", "227 Entering Passive Mode", "<<"}),
                     .Summary = NotListed + "PASV was answered with 227 Entering Passive Mode.",
                     .Up = true,
                     .Degraded = true,
                     .Received = std::vector<std::string>{"AUTH TLS", "USER anonymous", Anonymous, "PASV", "QUIT"},
                     .Listed = CheckDetail{.Name = "Listing", .Value = "PASV was answered with 227 Entering Passive Mode."}},
        DialogueCase{.Name = "PasvRefusedIsDegraded",
                     .Steps = SignedIn({"<", "425 Passive mode is off", "<<"}),
                     .Summary = NotListed + "PASV was answered with 425 Passive mode is off.",
                     .Up = true,
                     .Degraded = true,
                     .Listed = CheckDetail{.Name = "Listing", .Value = "PASV was answered with 425 Passive mode is off."}},
        DialogueCase{.Name = "PasvNumbersBeyondAByteAreDegraded",
                     .Steps = SignedIn({"<", "227 Entering Passive Mode (127,0,0,1,256,1)", "<<"}),
                     .Summary = NotListed + "PASV was answered with 227 Entering Passive Mode (127,0,0,1,256,1).",
                     .Up = true,
                     .Degraded = true,
                     .Listed = CheckDetail{.Name = "Listing",
                                           .Value = "PASV was answered with 227 Entering Passive Mode (127,0,0,1,256,1)."}},
        DialogueCase{.Name = "PasvNamingPortZeroIsDegraded",
                     .Steps = SignedIn({"<", "227 Entering Passive Mode (127,0,0,1,0,0)", "<<"}),
                     .Summary = NotListed + "PASV was answered with 227 Entering Passive Mode (127,0,0,1,0,0).",
                     .Up = true,
                     .Degraded = true,
                     .Listed = CheckDetail{.Name = "Listing",
                                           .Value = "PASV was answered with 227 Entering Passive Mode (127,0,0,1,0,0)."}},
        // Port 1 is closed: below the range of ports handed out for connections, a connection to
        // it can never meet itself, as one to a just-closed ephemeral port rarely does.
        DialogueCase{.Name = "ARefusedDataConnectionIsDegraded",
                     .Steps = SignedIn({"<", "227 Entering Passive Mode (127,0,0,1,0,1)", "<<"}),
                     .Summary = NotListed + "The data connection failed. Connection refused.",
                     .Up = true,
                     .Degraded = true,
                     .Received = std::vector<std::string>{"AUTH TLS", "USER anonymous", Anonymous, "PASV", "QUIT"},
                     .Listed = CheckDetail{.Name = "Listing", .Value = "The data connection failed. Connection refused."}},
        DialogueCase{.Name = "AFailedTransferIsDegraded",
                     .Steps = SignedIn({"<", "227 (127,0,0,1,{data})", "<", "150 Go", "451 Local error", "<<"}),
                     .Listing = "a\n",
                     .Summary = NotListed + "The listing ended with 451 Local error.",
                     .Up = true,
                     .Degraded = true,
                     .Listed = CheckDetail{.Name = "Listing", .Value = "The listing ended with 451 Local error."}},
        DialogueCase{.Name = "AGreetingOtherThan220IsDown",
                     .Steps = {"421 Too many users"},
                     .Summary = "{ep} greeted with 421 Too many users, not 220."},
        // The first line without a dash ends the greeting, and its code is the greeting's.
        DialogueCase{.Name = "AGreetingEndedByAnotherCodeIsDown",
                     .Steps = {"220-first", "221 second", "<<"},
                     .Summary = "{ep} greeted with 221 first, not 220."},
        DialogueCase{.Name = "AGreetingLineWithoutACodeIsDown",
                     .Steps = {"220-Welcome", "  mirrors are listed in /pub", "220 Ready", "<<"},
                     .Summary = "The server said \"  mirrors are listed in /pub\", which is not a reply in its protocol."},
        DialogueCase{.Name = "AServerThatClosesBeforeGreetingIsDown", .Steps = {}, .Summary = "The server closed the connection."},
        DialogueCase{.Name = "FtpsWithoutTlsIsDown",
                     .Protocol = "ftps",
                     .Steps = {"220 Files here", "<", "500 AUTH not understood", "<<"},
                     .Summary = "{ep} does not offer TLS: 500 AUTH not understood.",
                     .Received = std::vector<std::string>{"AUTH TLS"}},
        DialogueCase{.Name = "StartTlsRefusedIsDown",
                     .Security = OndrelSecurity::StartTls,
                     .Steps = {"220 Files here", "<", "534 Not now", "<<"},
                     .Summary = "{ep} does not offer TLS: 534 Not now.",
                     .Received = std::vector<std::string>{"AUTH TLS"}},
        DialogueCase{.Name = "ANamedUsersPasswordIsNotSentWithoutTls",
                     .User = "probe",
                     .Password = "pw-secret",
                     .Steps = {"220 Files here", "<", "500 AUTH not understood", "<<"},
                     .Summary = "{ep} offers no TLS, so the password for probe was not sent. Set \"security\": \"none\" "
                                "to send it in the clear inside your own network.",
                     .Received = std::vector<std::string>{"AUTH TLS"}},
        DialogueCase{.Name = "ARefusedUserIsDown",
                     .Security = OndrelSecurity::None,
                     .Steps = {"220 Files here", "<", "530 No anonymous access", "<<"},
                     .Summary = "{ep} refused the user anonymous: 530 No anonymous access.",
                     .Received = std::vector<std::string>{"USER anonymous"}},
        DialogueCase{.Name = "ARefusedPasswordIsDown",
                     .Security = OndrelSecurity::None,
                     .User = "probe",
                     .Password = "pw-secret",
                     .Steps = {"220 Files here", "<", "331 Password", "<", "530 Login incorrect", "<<"},
                     .Summary = "{ep} refused the password for probe: 530 Login incorrect."},
        DialogueCase{.Name = "AFolderTheServerRefusesIsDown",
                     .Path = "/missing",
                     .Steps = SignedIn({"<", "550 Failed to change directory", "<<"}),
                     .Summary = "{ep} has no folder /missing for anonymous: 550 Failed to change directory.",
                     .Received = std::vector<std::string>{"AUTH TLS", "USER anonymous", Anonymous, "CWD /missing"}},
        DialogueCase{.Name = "AMissingPasswordIsAFailedCheckWithoutConnecting",
                     .User = "probe",
                     .Steps = {"220 Files here", "<<"},
                     .Summary = "Save the password of Files ftp.",
                     .Failed = true,
                     .Received = std::vector<std::string>{}}));

// A host name may stand for several servers. The control connection reached the one at 127.0.0.2;
// another at 127.0.0.1 listens on the same data port with another listing. The data connection
// goes to the server the control connection reached.
TEST(FtpProbeListTest, TheDataConnectionGoesWhereTheControlConnectionWent) {
    core::Runtime runtime;
    TcpTestServer other([](boost::asio::ip::tcp::socket& socket) -> boost::asio::awaitable<void> {
        co_await testing::WriteAsync(socket, "a\nb\nc\n");
    });
    TcpTestServer reached(
        [](boost::asio::ip::tcp::socket& socket) -> boost::asio::awaitable<void> {
            co_await testing::WriteAsync(socket, "only\n");
        },
        {boost::asio::ip::make_address("127.0.0.2"), other.Port()});
    ScriptedLineServer control(
        Plays({"<", "227 Entering Passive Mode (10,0,0,1," + PassiveBytes(other.Port()) + ")", "<", "150 Go", "226 Done"}),
        std::nullopt, false, "127.0.0.2");
    auto list = [](std::uint16_t port) -> boost::asio::awaitable<FtpProbe::Listing> {
        TextProtocol protocol = co_await TextProtocol::ConnectAsync("127.0.0.2", port, false, {}, {});
        co_return co_await FtpProbe::ListAsync(protocol, {}, {});
    };

    EXPECT_EQ(runtime.RunSync(list(control.Port())), (FtpProbe::Listing{.Entries = 1}));
    EXPECT_EQ(other.Accepts(), 0);
    EXPECT_EQ(reached.Accepts(), 1);
}

TEST(FtpProbePassivePortTest, ReadsTheFirstSixNumbersAnywhereInTheText) {
    EXPECT_EQ(FtpProbe::PassivePort("Entering Passive Mode (192,168,1,20,195,80)."), 195 * 256 + 80);
    EXPECT_EQ(FtpProbe::PassivePort("=10,0,0,1,4,1 and 1,2,3,4,5,6"), 4 * 256 + 1);
    EXPECT_EQ(FtpProbe::PassivePort("(1,2,3,4,255,255)"), 65535);
    EXPECT_EQ(FtpProbe::PassivePort("(1,2,3,4,5)"), std::nullopt);
    EXPECT_EQ(FtpProbe::PassivePort("(1,2,3,4,999,1)"), std::nullopt);
    EXPECT_EQ(FtpProbe::PassivePort("(1,2,3,4,1,1000)"), 1 * 256 + 100);
}

TEST(FtpProbeCountNamesTest, CountsTheNonBlankLines) {
    EXPECT_EQ(FtpProbe::CountNames(""), 0);
    EXPECT_EQ(FtpProbe::CountNames("\r\n \r\n\t\n"), 0);
    EXPECT_EQ(FtpProbe::CountNames("one"), 1);
    EXPECT_EQ(FtpProbe::CountNames("one\r\ntwo\r\n"), 2);
    EXPECT_EQ(FtpProbe::CountNames("  one  \n\ntwo\nthr"), 3);
}

}  // namespace
}  // namespace wrenhold::ondrel
