#include "engine/probes/mail/MailProbe.h"

#include "core/runtime/Runtime.h"
#include "core/text/Base64.h"
#include "engine/probes/line/ScriptedLineServer.h"
#include "engine/probes/mail/MailTesting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono_literals;
using testing::MailMonitor;
using testing::MailProbeRig;
using testing::Plays;
using testing::ScriptedLineServer;
using testing::WithoutTime;

std::string Replaced(std::string text, const std::string& placeholder, const std::string& value) {
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

const std::string Ehlo = "EHLO probe.wrenhold-ondrel.internal";

struct DialogueCase {
    const char* Name;
    std::string Protocol;
    OndrelSecurity Security = OndrelSecurity::Auto;
    std::optional<std::string> User{};
    std::optional<std::string> Password{};
    std::optional<std::string> To{};
    std::vector<std::string> Steps{};
    // "{ep}" stands for 127.0.0.1, a colon and the port, "{port}" for the port, "{ms}" for the time.
    std::string Summary{};
    bool Up = false;
    bool Failed = false;
    // The error of a failed result, when the case looks at it; a down result's error is its summary.
    std::optional<std::string> Error{};
    // The lines the server got, when the case looks at them; an empty list also means that no
    // connection was made.
    std::optional<std::vector<std::string>> Received{};
};

void PrintTo(const DialogueCase& c, std::ostream* out) { *out << c.Name; }

class MailProbeDialogueTest : public ::testing::TestWithParam<DialogueCase> {
protected:
    core::Runtime runtime_;
    MailProbeRig rig_;
};

TEST_P(MailProbeDialogueTest, WordsWhatTheServerDid) {
    const DialogueCase& c = GetParam();
    ScriptedLineServer server(Plays(c.Steps));
    const OndrelMonitor monitor = MailMonitor(c.Protocol, server.Port(), c.Security, c.User, c.To);
    if (c.Password) {
        rig_.SavePassword(monitor, *c.Password);
    }

    const ProbeResult result = runtime_.RunSync(rig_.Probe().CheckAsync(monitor, std::chrono::system_clock::now(), {}));

    const std::string port = std::to_string(server.Port());
    const std::string summary = Replaced(Replaced(c.Summary, "{ep}", "127.0.0.1:" + port), "{port}", port);
    EXPECT_EQ(WithoutTime(result.Summary), summary);
    EXPECT_EQ(result.Up, c.Up);
    EXPECT_EQ(result.Failed, c.Failed);
    if (c.Up) {
        EXPECT_FALSE(result.Error);
        EXPECT_TRUE(result.ResponseMs);
    } else {
        EXPECT_EQ(result.Error, c.Failed ? c.Error.value_or(summary) : summary);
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
        EXPECT_THAT(result.Error.value_or(""), ::testing::Not(::testing::HasSubstr(*c.Password)));
    }
}

const std::string NotSent = "offers no TLS, so the password for probe was not sent. Set \"security\": \"none\" to send it in "
                            "the clear inside your own network.";
const std::string PlainAuth = "AUTH PLAIN " + core::ToBase64(std::string("\0probe\0pw", 9));

INSTANTIATE_TEST_SUITE_P(
    Smtp, MailProbeDialogueTest,
    ::testing::Values(
        DialogueCase{.Name = "PlainWithoutUser", .Protocol = "smtp",
                     .Steps = {"220 mail.test ESMTP", "<", "250-mail.test", "250 PIPELINING", "<<"},
                     .Summary = "Answered on port {port} in {ms}, no TLS.", .Up = true,
                     .Received = std::vector<std::string>{Ehlo, "QUIT"}},
        DialogueCase{.Name = "MultiLineReplies", .Protocol = "smtp",
                     .Steps = {"220-mail.test ESMTP", "220-  welcome to the mail server", "220 ready", "<",
                               "250-mail.test", "250-SIZE 1000", "250 HELP", "<<"},
                     .Summary = "Answered on port {port} in {ms}, no TLS.", .Up = true},
        DialogueCase{.Name = "GreetingEndedByAnotherCode", .Protocol = "smtp",
                     .Steps = {"220-mail.test ESMTP", "554 No service for you", "<<"},
                     .Summary = "{ep} greeted with 554 mail.test ESMTP, not 220."},
        DialogueCase{.Name = "Greeting554", .Protocol = "smtp", .Steps = {"554 No service for you", "<<"},
                     .Summary = "{ep} greeted with 554 No service for you, not 220."},
        DialogueCase{.Name = "GreetingIsScrubbed", .Protocol = "smtp",
                     .Steps = {"554 Not now; password=hunter3", "<<"},
                     .Summary = "{ep} greeted with 554 Not now; password=***, not 220."},
        DialogueCase{.Name = "Ehlo502", .Protocol = "smtp",
                     .Steps = {"220 mail.test", "<", "502 Command not implemented", "<<"},
                     .Summary = "The server answered EHLO with 502 Command not implemented, not 250.",
                     .Received = std::vector<std::string>{Ehlo}},
        DialogueCase{.Name = "NoTlsForThePassword", .Protocol = "smtp", .User = "probe", .Password = "pw",
                     .Steps = {"220 mail.test", "<", "250-mail.test", "250 STARTTLS now", "<<"},
                     .Summary = "{ep} " + NotSent, .Received = std::vector<std::string>{Ehlo}},
        DialogueCase{.Name = "StartTlsNotOffered", .Protocol = "smtp", .Security = OndrelSecurity::StartTls,
                     .Steps = {"220 mail.test", "<", "250-mail.test", "250 PIPELINING", "<<"},
                     .Summary = "{ep} does not offer STARTTLS."},
        DialogueCase{.Name = "PasswordInTheClear", .Protocol = "smtp", .Security = OndrelSecurity::None,
                     .User = "probe", .Password = "pw",
                     .Steps = {"220 mail.test", "<", "250-mail.test", "250 STARTTLS", "<", "235 Accepted", "<<"},
                     .Summary = "Answered on port {port} in {ms}, no TLS, signed in as probe.", .Up = true,
                     .Received = std::vector<std::string>{Ehlo, PlainAuth, "QUIT"}},
        DialogueCase{.Name = "PasswordRefusedAndEchoed", .Protocol = "smtp", .Security = OndrelSecurity::None,
                     .User = "probe", .Password = "hunter2",
                     .Steps = {"220 mail.test", "<", "250 mail.test", "<", "535 5.7.8 Password hunter2 is wrong", "<<"},
                     .Summary = "{ep} refused the password for probe: 535 5.7.8 Password *** is wrong."},
        DialogueCase{.Name = "RecipientRefused", .Protocol = "smtp", .To = "nobody@mail.test",
                     .Steps = {"220 mail.test", "<", "250 mail.test", "<", "250 OK", "<", "550 5.1.1 No such user", "<<"},
                     .Summary = "{ep} does not accept mail for nobody@mail.test: 550 5.1.1 No such user.",
                     .Received = std::vector<std::string>{Ehlo, "MAIL FROM:<probe@wrenhold-ondrel.internal>",
                                                          "RCPT TO:<nobody@mail.test>"}},
        DialogueCase{.Name = "RecipientForwarded", .Protocol = "smtp", .To = "someone@mail.test",
                     .Steps = {"220 mail.test", "<", "250 mail.test", "<", "250 OK", "<", "251 Will forward", "<",
                               "250 Reset", "<<"},
                     .Summary = "Answered on port {port} in {ms}, no TLS, accepts mail for someone@mail.test.",
                     .Up = true,
                     .Received = std::vector<std::string>{Ehlo, "MAIL FROM:<probe@wrenhold-ondrel.internal>",
                                                          "RCPT TO:<someone@mail.test>", "RSET", "QUIT"}},
        DialogueCase{.Name = "ClosedMidDialogue", .Protocol = "smtp", .Steps = {"220 mail.test", "<"},
                     .Summary = "The server closed the connection."},
        DialogueCase{.Name = "NotAReply", .Protocol = "smtp", .Steps = {"hello there", "<<"},
                     .Summary = "The server said \"hello there\", which is not a reply in its protocol."},
        DialogueCase{.Name = "LineTooLong", .Protocol = "smtp", .Steps = {std::string(10000, 'x'), "<<"},
                     .Summary = "The server sent a line longer than 8 KB, which is not a line in its protocol."},
        DialogueCase{.Name = "ReplyTooLong", .Protocol = "smtp",
                     .Steps = std::vector<std::string>(70, "220-" + std::string(1000, 'x')),
                     .Summary = "The server sent a reply longer than 64 KB, which is not a reply in its protocol."},
        DialogueCase{.Name = "LineBreakInUser", .Protocol = "smtp", .Security = OndrelSecurity::None,
                     .User = "probe\r\nRCPT TO:<victim@mail.test>", .Password = "pw", .Steps = {"220 mail.test", "<<"},
                     .Summary = "The user for {ep} holds a line break or NUL character, so nothing was sent. Remove it "
                                "from the monitor's \"user\".",
                     .Failed = true, .Received = std::vector<std::string>{}},
        DialogueCase{.Name = "LineBreakInPassword", .Protocol = "pop", .Security = OndrelSecurity::None,
                     .User = "probe", .Password = "pw\nDELE 1", .Steps = {"+OK", "<<"},
                     .Summary = "The saved password for {ep} holds a line break or NUL character, so nothing was sent. "
                                "Save the password again without it.",
                     .Failed = true, .Received = std::vector<std::string>{}},
        DialogueCase{.Name = "NulInRecipient", .Protocol = "smtp", .To = std::string("a@mail.test\0b", 13),
                     .Steps = {"220 mail.test", "<<"},
                     .Summary = "The recipient for {ep} holds a line break or NUL character, so nothing was sent. Remove "
                                "it from the monitor's \"to\".",
                     .Failed = true, .Received = std::vector<std::string>{}},
        DialogueCase{.Name = "PasswordNotSaved", .Protocol = "smtp", .User = "probe", .Steps = {"220 mail.test", "<<"},
                     .Summary = "Save the password of Mail smtp.", .Failed = true,
                     .Error = "The password is not saved.", .Received = std::vector<std::string>{}}),
    [](const ::testing::TestParamInfo<DialogueCase>& param) { return std::string(param.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    Imap, MailProbeDialogueTest,
    ::testing::Values(
        DialogueCase{.Name = "Preauth", .Protocol = "imap", .Steps = {"* PREAUTH ready", "<<"},
                     .Summary = "{ep} greeted with \"* PREAUTH ready\", not * OK."},
        DialogueCase{.Name = "ClosedBeforeGreeting", .Protocol = "imap", .Steps = {},
                     .Summary = "{ep} closed the connection before greeting."},
        DialogueCase{.Name = "BareOkWithoutStartTls", .Protocol = "imap",
                     .Steps = {"* OK", "<", "* CAPABILITY IMAP4rev1 AUTH=PLAIN", "a1 OK done", "<<"},
                     .Summary = "Answered on port {port} in {ms}, no TLS.", .Up = true,
                     .Received = std::vector<std::string>{"a1 CAPABILITY", "a4 LOGOUT"}},
        DialogueCase{.Name = "StartTlsNotOffered", .Protocol = "imap", .Security = OndrelSecurity::StartTls,
                     .Steps = {"* OK ready", "<", "* CAPABILITY IMAP4rev1", "a1 OK done", "<<"},
                     .Summary = "{ep} does not offer STARTTLS."},
        DialogueCase{.Name = "StartTlsRefused", .Protocol = "imap",
                     .Steps = {"* OK ready", "<", "* CAPABILITY IMAP4rev1 STARTTLS", "a1 OK done", "<", "a2 NO not now",
                               "<<"},
                     .Summary = "{ep} refused STARTTLS: NO not now."},
        DialogueCase{.Name = "ClosedInsideTaggedReply", .Protocol = "imap",
                     .Steps = {"* OK ready", "<", "* CAPABILITY IMAP4rev1"},
                     .Summary = "The server closed the connection."},
        DialogueCase{.Name = "NoTlsForThePassword", .Protocol = "imap", .User = "probe", .Password = "pw",
                     .Steps = {"* OK ready", "<", "* CAPABILITY IMAP4rev1", "a1 OK done", "<<"},
                     .Summary = "{ep} " + NotSent, .Received = std::vector<std::string>{"a1 CAPABILITY"}},
        DialogueCase{.Name = "QuotedSignIn", .Protocol = "imap", .Security = OndrelSecurity::None,
                     .User = "pro\"be", .Password = "p\"w\\x", .Steps = {"* OK ready", "<", "a3 OK signed in", "<<"},
                     .Summary = "Answered on port {port} in {ms}, no TLS, signed in as pro\"be.", .Up = true,
                     .Received = std::vector<std::string>{"a3 LOGIN \"pro\\\"be\" \"p\\\"w\\\\x\"", "a4 LOGOUT"}},
        DialogueCase{.Name = "PasswordRefusedAndEchoed", .Protocol = "imap", .Security = OndrelSecurity::None,
                     .User = "probe", .Password = "hunter2",
                     .Steps = {"* OK ready", "<", "a3 NO LOGIN \"probe\" \"hunter2\" failed", "<<"},
                     .Summary = "{ep} refused the password for probe: NO LOGIN \"probe\" *** failed."},
        DialogueCase{.Name = "PasswordOutsideAscii", .Protocol = "imap", .Security = OndrelSecurity::None,
                     .User = "probe", .Password = "p\xC3\xA4ss", .Steps = {"* OK ready", "<<"},
                     .Summary = "The user or saved password for {ep} holds characters outside ASCII, which IMAP's "
                                "sign-in cannot carry, so nothing was sent. Use a user and password of ASCII characters "
                                "for this check.",
                     .Failed = true, .Received = std::vector<std::string>{}}),
    [](const ::testing::TestParamInfo<DialogueCase>& param) { return std::string(param.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    Pop, MailProbeDialogueTest,
    ::testing::Values(
        DialogueCase{.Name = "NegativeGreeting", .Protocol = "pop", .Steps = {"-ERR go away", "<<"},
                     .Summary = "{ep} greeted with \"-ERR go away\", not +OK."},
        DialogueCase{.Name = "ClosedBeforeGreeting", .Protocol = "pop", .Steps = {},
                     .Summary = "{ep} closed the connection before greeting."},
        DialogueCase{.Name = "ClosedAtStls", .Protocol = "pop", .Steps = {"+OK POP3 ready", "<"},
                     .Summary = "{ep} closed the connection at STLS."},
        DialogueCase{.Name = "StlsRefusedWhenRequired", .Protocol = "pop", .Security = OndrelSecurity::StartTls,
                     .Steps = {"+OK POP3 ready", "<", "-ERR not supported", "<<"},
                     .Summary = "{ep} does not offer STLS: -ERR not supported."},
        DialogueCase{.Name = "StlsRefusedIsAcceptedOtherwise", .Protocol = "pop",
                     .Steps = {"+OK POP3 ready", "<", "-ERR not supported", "<<"},
                     .Summary = "Answered on port {port} in {ms}, no TLS.", .Up = true,
                     .Received = std::vector<std::string>{"STLS", "QUIT"}},
        DialogueCase{.Name = "UserRefused", .Protocol = "pop", .Security = OndrelSecurity::None, .User = "probe",
                     .Password = "pw", .Steps = {"+OK POP3 ready", "<", "-ERR no such user", "<<"},
                     .Summary = "{ep} refused the user probe: -ERR no such user.",
                     .Received = std::vector<std::string>{"USER probe"}},
        DialogueCase{.Name = "ClosedAfterUser", .Protocol = "pop", .Security = OndrelSecurity::None, .User = "probe",
                     .Password = "pw", .Steps = {"+OK POP3 ready", "<"},
                     .Summary = "{ep} refused the user probe: ."},
        DialogueCase{.Name = "PasswordRefused", .Protocol = "pop", .Security = OndrelSecurity::None, .User = "probe",
                     .Password = "pw", .Steps = {"+OK POP3 ready", "<", "+OK", "<", "-ERR [AUTH] Authentication failed.", "<<"},
                     .Summary = "{ep} refused the password for probe: -ERR [AUTH] Authentication failed..",
                     .Received = std::vector<std::string>{"USER probe", "PASS pw"}}),
    [](const ::testing::TestParamInfo<DialogueCase>& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace wrenhold::ondrel
