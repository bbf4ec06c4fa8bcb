#include "core/text/PowerShellWord.h"

#include <gtest/gtest.h>

#include <string>

namespace wrenhold::text {
namespace {

TEST(PowerShellWordTest, QuotesOneWordSoNothingInItIsExpandedOrEndsIt) {
    const struct {
        std::string text;
        std::string word;
    } cases[] = {
        {"", "''"},
        {"https://box.example.test:8450", "'https://box.example.test:8450'"},
        {R"($env:TEMP $(Remove-Item x) `n "q" ; & | < > @x)", R"('$env:TEMP $(Remove-Item x) `n "q" ; & | < > @x')"},
        {"it's", "'it''s'"},
        {"''", "''''''"},
        // PowerShell ends a single-quoted string at the typographic single quotes too.
        {"a\u2018b\u2019c\u201Ad\u201Be", "'a\u2018\u2018b\u2019\u2019c\u201A\u201Ad\u201B\u201Be'"},
        {"line\nbreak", "'line\nbreak'"},
        {"caf\u00e9 \U0001F600", "'caf\u00e9 \U0001F600'"},
    };
    for (const auto& c : cases) EXPECT_EQ(PowerShellWord(c.text), c.word) << c.text;
}

}  // namespace
}  // namespace wrenhold::text
