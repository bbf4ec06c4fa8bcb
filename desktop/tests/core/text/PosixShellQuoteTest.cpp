#include "core/text/PosixShellQuote.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace wrenhold::text {
namespace {

TEST(PosixShellQuoteTest, QuotesWhatAShellWouldRead) {
    const struct {
        const char* Value;
        const char* Quoted;
    } cases[] = {
        {"wrenhold-ondrel", "wrenhold-ondrel"},
        {"--name", "--name"},
        {"/opt/wrenhold/cli/wrenhold", "/opt/wrenhold/cli/wrenhold"},
        {"a=b:c@d_e.f", "a=b:c@d_e.f"},
        {"", "''"},
        {"it's", "'it'\\''s'"},
        {"my project.json", "'my project.json'"},
        {"$(rm -rf ~)", "'$(rm -rf ~)'"},
        {"a;b", "'a;b'"},
        {"line\nbreak", "'line\nbreak'"},
        {"back\\slash", "'back\\slash'"},
        {"*", "'*'"},
        {"caf\xc3\xa9", "'caf\xc3\xa9'"},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteForPosixShell(c.Value), c.Quoted) << c.Value;
}

// What the shell makes of the quoted word is the value itself.
TEST(PosixShellQuoteTest, AShellReadsTheQuotedWordBackAsTheValue) {
    for (const std::string value : {"it's", "a 'b' \"c\" $d `e` \\f", "new\nline", "", "-n"}) {
        const std::string command = "printf '%s' " + QuoteForPosixShell(value);
        FILE* shell = ::popen(command.c_str(), "r");
        ASSERT_NE(shell, nullptr);
        std::string read;
        char buffer[256];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, shell)) > 0;) read.append(buffer, n);
        ASSERT_EQ(WEXITSTATUS(::pclose(shell)), 0);
        EXPECT_EQ(read, value);
    }
}

}  // namespace
}  // namespace wrenhold::text
