#include "common/ServiceControl/ServiceCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wrenhold::desktop {
namespace {

TEST(ServiceCommandLineTest, QuotesForWindows) {
    const struct {
        const char* Value;
        const char* Quoted;
    } cases[] = {
        {"wrenhold-ondrel", "wrenhold-ondrel"},
        {"", "\"\""},
        {"C:\\Program Files\\Wrenhold\\wrenhold.exe", "\"C:\\Program Files\\Wrenhold\\wrenhold.exe\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"tab\there", "\"tab\there\""},
        {"no\xc2\xa0" "break", "\"no\xc2\xa0" "break\""},
        // Backslashes not before a quote stay single, with nothing to quote or inside quotes.
        {"C:\\dir\\", "C:\\dir\\"},
        {"C:\\a b\\c", "\"C:\\a b\\c\""},
        // Before the closing quote they are doubled, so the quote still closes the value.
        {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
        {"C:\\my dir\\\\", "\"C:\\my dir\\\\\\\\\""},
        // Before an inner quote each is doubled and the quote escaped.
        {"a\\\"b", "\"a\\\\\\\"b\""},
    };
    for (const auto& c : cases) EXPECT_EQ(ServiceCommandLine::QuoteWindows(c.Value), c.Quoted) << c.Value;
}

TEST(ServiceCommandLineTest, QuotesForPowerShellAndPosix) {
    EXPECT_EQ(ServiceCommandLine::QuotePowerShell("ondrel"), "'ondrel'");
    EXPECT_EQ(ServiceCommandLine::QuotePowerShell("it's"), "'it''s'");
    EXPECT_EQ(ServiceCommandLine::QuotePowerShell(""), "''");
    EXPECT_EQ(ServiceCommandLine::QuotePosix("--name"), "--name");
    EXPECT_EQ(ServiceCommandLine::QuotePosix("it's"), "'it'\\''s'");
    EXPECT_EQ(ServiceCommandLine::QuotePosix(""), "''");
}

TEST(ServiceCommandLineTest, JoinsTheProgramAndItsArgumentsWithSingleSpaces) {
    const std::vector<std::string> arguments{"ondrel", "service", "start", "--name", "wrenhold-ondrel"};
    EXPECT_EQ(ServiceCommandLine::Text("/opt/wrenhold/wrenhold", arguments, false),
              "/opt/wrenhold/wrenhold ondrel service start --name wrenhold-ondrel");
    EXPECT_EQ(ServiceCommandLine::Text("C:\\Tools\\wrenhold.exe", arguments, true),
              "C:\\Tools\\wrenhold.exe ondrel service start --name wrenhold-ondrel");
    EXPECT_EQ(ServiceCommandLine::Text("/my tools/wrenhold", {"--project", "/a b/it's.json"}, false),
              "'/my tools/wrenhold' --project '/a b/it'\\''s.json'");
    EXPECT_EQ(ServiceCommandLine::Text("C:\\my tools\\wrenhold.exe", {"--project", "C:\\a b\\"}, true),
              "\"C:\\my tools\\wrenhold.exe\" --project \"C:\\a b\\\\\"");
}

}  // namespace
}  // namespace wrenhold::desktop
