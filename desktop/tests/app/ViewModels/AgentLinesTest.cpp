#include "app/ViewModels/AgentLines.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

namespace wrenhold::desktop::testing {
namespace {

using AgentLines::AddressProblem;
using AgentLines::FillInstallLines;

// Values a project file or a certificate could bring into a line, each trying to run something of
// its own ("touch pwned") or to end the word it is in.
const std::vector<std::string> Hostile{
    "plain",
    "it's",
    "'; touch pwned; '",
    "\"; touch pwned; \"",
    "$(touch pwned)",
    "${HOME}$HOME",
    "`touch pwned`",
    "a; touch pwned",
    "a && touch pwned",
    "a & touch pwned",
    "a | touch pwned",
    "<pwned",
    ">pwned",
    "a\ntouch pwned",
    "two words  and\ttab",
    "\\'\\\"\\",
    "*",
    "~",
    "#comment",
    "",
};

// What the line runs when pasted into /bin/sh, in a folder of its own: the commands it names (curl,
// sudo, wrenhold) are replaced by a function that prints its name and its arguments, each ended by
// a NUL. Fails the test when the shell complains or when anything else ran (a file "pwned" was made).
std::vector<std::string> ArgumentsFromShell(const std::string& line) {
    const wrenhold::testing::TempFolder folder;
    QProcess shell;
    shell.setWorkingDirectory(QString::fromStdString(folder.Path().string()));
    const QString printer = QStringLiteral(R"(printf '%s\0' "$@";)");
    const QString script = QStringLiteral("curl() { printf '%s\\0' curl; ") + printer +
                           QStringLiteral(" }; sudo() { printf '%s\\0' sudo; ") + printer +
                           QStringLiteral(" }; wrenhold() { printf '%s\\0' wrenhold; ") + printer +
                           QStringLiteral(" }\n") + QString::fromStdString(line) + QStringLiteral("\n");
    shell.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script});
    EXPECT_TRUE(shell.waitForFinished(10000)) << line;
    EXPECT_EQ(shell.exitCode(), 0) << line;
    EXPECT_EQ(shell.readAllStandardError().toStdString(), "") << line;
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "The line ran more than its command: " << line;

    const QByteArray out = shell.readAllStandardOutput();
    std::vector<std::string> arguments;
    std::string current;
    for (const char c : out) {
        if (c == '\0') {
            arguments.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    EXPECT_EQ(current, "") << "Output after the last argument of " << line;
    return arguments;
}

TEST(AgentLinesTest, OnlyAnHttpOrHttpsAddressWithoutShellCharactersGoesOnALine) {
    for (const std::string address :
         {"http://box.example.test:8450", "https://box.example.test:8450", "HTTPS://Box.Example.Test",
          "http://10.0.0.5:8450", "https://[fe80::1%25eth0]:8450", "http://box-1.example_test:8450/ondrel"}) {
        EXPECT_FALSE(AddressProblem(address)) << address;
    }
    for (const std::string address :
         {"", "box.example.test:8450", "ftp://box.example.test", "http://", "http:///box", "http://:8450",
          "https://box.example.test:8450 ", " https://box.example.test", "https://box example.test",
          "https://box.example.test\n", "https://box\t.example.test", "https://ops@box.example.test",
          "https://box.example.test/?a=1", "https://box.example.test/#x", "https://box'.example.test",
          "https://box\".example.test", "https://$(touch pwned)", "https://`id`.example.test", "https://a;b",
          "https://a&b", "https://a|b", "https://a<b", "https://a>b", "https://a\\b", "https://a*b", "https://a~b",
          "https://caf\xC3\xA9.example.test"}) {
        const std::optional<std::string> problem = AddressProblem(address);
        ASSERT_TRUE(problem) << address;
        EXPECT_EQ(*problem, "The listener address \"" + address +
                                "\" cannot go on a command line, so no line is offered. Give the project an http or "
                                "https listener address without spaces, quotes or shell characters, such as "
                                "http://monitor.example.com:8450.");
    }
}

TEST(AgentLinesTest, AnAddressThatCannotGoOnACommandLineGivesNoInstallLine) {
    for (const std::string& value : Hostile) {
        HostInstall install{.ListenerAddress = "https://box.example.test:8450" + value, .Fingerprint = "AB:CD"};
        FillInstallLines(install);
        if (value.empty() || value == "plain") {
            EXPECT_FALSE(install.AddressProblem);
            continue;
        }
        SCOPED_TRACE(value);
        EXPECT_TRUE(install.AddressProblem);
        EXPECT_EQ(install.WindowsLine, "");
        EXPECT_EQ(install.LinuxLine, "");
        EXPECT_EQ(install.CommandLine, "");
    }
}

TEST(AgentLinesTest, EachShellLineGivesExactlyItsArgumentsWhateverTheValues) {
    const std::string address = "https://box.example.test:8450";
    for (const std::string& value : Hostile) {
        SCOPED_TRACE(value);
        HostInstall install{.ListenerAddress = address, .Fingerprint = value};
        FillInstallLines(install);
        ASSERT_FALSE(install.AddressProblem);
        EXPECT_EQ(ArgumentsFromShell(install.LinuxLine),
                  (std::vector<std::string>{"sudo", "./install-agent.sh", address, value}));
        EXPECT_EQ(ArgumentsFromShell(install.CommandLine),
                  (std::vector<std::string>{"wrenhold", "ondrel", "agent", "install", "--address", address,
                                            "--fingerprint", value}));

        // A heartbeat's token comes from the project file as it is.
        const std::string heartbeat = address + "/heartbeat/" + value;
        EXPECT_EQ(ArgumentsFromShell(AgentLines::HeartbeatShellLine(heartbeat)),
                  (std::vector<std::string>{"curl", "-fsS", heartbeat}));
    }

    HostInstall plain{.ListenerAddress = "http://box.example.test:8450"};
    FillInstallLines(plain);
    EXPECT_EQ(ArgumentsFromShell(plain.LinuxLine),
              (std::vector<std::string>{"sudo", "./install-agent.sh", "http://box.example.test:8450"}));
}

TEST(AgentLinesTest, ThePowerShellLinesQuoteEachValueInSingleQuotes) {
    const struct {
        std::string Value;
        std::string Quoted;
    } cases[] = {
        {"AB:CD:EF", "'AB:CD:EF'"},
        {"it's", "'it''s'"},
        {"$(Remove-Item x); `n \"q\" & | < >", "'$(Remove-Item x); `n \"q\" & | < >'"},
        {"\xE2\x80\x98x\xE2\x80\x99", "'\xE2\x80\x98\xE2\x80\x98x\xE2\x80\x99\xE2\x80\x99'"},
        {"", "''"},
    };
    const std::string address = "https://box.example.test:8450";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        HostInstall install{.ListenerAddress = address, .Fingerprint = c.Value};
        FillInstallLines(install);
        EXPECT_EQ(install.WindowsLine,
                  ".\\install-agent.ps1 -Address 'https://box.example.test:8450' -Fingerprint " + c.Quoted);
        EXPECT_EQ(AgentLines::HeartbeatPowerShellLine(address + "/heartbeat/" + c.Value),
                  "Invoke-RestMethod " + c.Quoted.substr(0, 1) + address + "/heartbeat/" + c.Quoted.substr(1));
    }
}

}  // namespace
}  // namespace wrenhold::desktop::testing
