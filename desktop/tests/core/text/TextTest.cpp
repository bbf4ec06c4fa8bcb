#include "core/text/Text.h"
#include "core/text/Ellipsis.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <functional>

namespace wrenhold::text {
namespace {

TEST(TextTest, TrimsUnicodeWhiteSpaceButNotOtherCharacters) {
    EXPECT_EQ(Trim("\t\xC2\xA0 name \xE3\x80\x80\r\n"), "name");  // tab, no-break space, ideographic space
    EXPECT_EQ(Trim("\xE2\x80\x8Bname"), "\xE2\x80\x8Bname");         // a zero-width space is not white space
    EXPECT_TRUE(IsBlank(" \xE2\x80\xA8 "));
    EXPECT_FALSE(IsBlank(" x "));
    EXPECT_TRUE(IsBlank(std::optional<std::string>{}));
}

TEST(TextTest, FoldsCaseBeyondAscii) {
    EXPECT_EQ(ToLower("Ünïcode ÄBC"), "ünïcode äbc");
    EXPECT_EQ(ToUpper("straße"), "STRAßE");  // simple mappings only: ß has no one-character capital
    EXPECT_TRUE(EqualsIgnoreCase("ÉCOLE", "école"));
    EXPECT_FALSE(EqualsIgnoreCase("ecole", "école"));
    EXPECT_TRUE(EndsWithIgnoreCase("SHOP.ONDREL.JSON", ".ondrel.json"));
}

TEST(TextTest, ComparesIgnoringCaseAsTheUpperCaseTextsWouldCompare) {
    const struct {
        std::string a;
        std::string b;
    } cases[] = {
        {"", ""},        {"Web", "wEB"},         {"web", "webs"},      {"", "x"},
        {"Ärger", "äRGER"}, {"straße", "STRASSE"}, {"ß", "ß"},         {"a\xFF", "A\xFF"},
        {"a\xFF", "a\xFE"}, {"\xFF", "\xEF\xBF\xBD"}, {"\xC3", "\xC3\xA9"}, {"\xCE\xA3", "\xCF\x83"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        const bool expected = ToUpper(c.a) == ToUpper(c.b);
        EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), expected);
        EXPECT_EQ(EqualsIgnoreCase(c.b, c.a), expected);
    }
    EXPECT_TRUE(EqualsIgnoreCase("\xCE\xA3", "\xCF\x83"));  // Σ and σ
    EXPECT_FALSE(EqualsIgnoreCase("a\xFF", "a\xFE"));
}

TEST(TextTest, FoldsToTheSameKeyExactlyWhenTextsAreEqualIgnoringCase) {
    const std::string texts[] = {
        "",         "web",           "Web",      "WEB",          "webs",       "Ärger",          "äRGER",
        "ärger",    "straße",        "STRASSE",  "STRAßE",       "\xCE\xA3",   "\xCF\x83",       "\xCF\x82",
        "i",        "I",             "\xC4\xB1", "\xC4\xB0",     "k",          "\xE2\x84\xAA",   "\xC5\xBF",
        "s",        "a\xFF",         "A\xFF",    "a\xFE",        "\xFF",       "\xEF\xBF\xBD",   "\xC3",
        "\xC3\xA9", "\xC3\x89",      "\xC3x",    "\xC3X",        "\xE2\x84",   "\xE2\x84X",      "\xF0\x9F\x98\x80",
        "\xF0\x9F\x98", "\xF0\x9F\x98\x80" "A", "\xD0\x96\xD0\xB8", "\xD0\xB6\xD0\x98", "\xE1\xBA\x9E", "ss", "SS",
    };
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            SCOPED_TRACE(a + " | " + b);
            const bool equal = EqualsIgnoreCase(a, b);
            EXPECT_EQ(FoldCase(a) == FoldCase(b), equal);
            if (equal) {
                EXPECT_EQ(std::hash<std::string>{}(FoldCase(a)), std::hash<std::string>{}(FoldCase(b)));
            }
        }
    }
    EXPECT_EQ(FoldCase("\xC3\xA9" "cole"), FoldCase("\xC3\x89" "COLE"));  // école and ÉCOLE
    EXPECT_NE(FoldCase("ecole"), FoldCase("\xC3\xA9" "cole"));
}

TEST(TextTest, ReplacesMalformedBytesToMakeTextValid) {
    const struct {
        std::string text;
        std::string valid;
    } cases[] = {
        {"", ""},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // an encoded surrogate, byte by byte
        {"x\xC3", "x\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToValidUtf8(c.text), c.valid) << c.text;
        EXPECT_FALSE(FirstInvalidUtf8(ToValidUtf8(c.text)));
    }
}

TEST(TextTest, QuotesOneShellWordSoNothingInItIsSpecial) {
    const struct {
        std::string text;
        std::string word;
    } cases[] = {
        {"", "''"},
        {"Shop login", "'Shop login'"},
        {R"(Bob's $(rm -rf ~); `x` \ "q")", R"('Bob'\''s $(rm -rf ~); `x` \ "q"')"},
        {"''", R"(''\'''\''')"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShellWord(c.text), c.word) << c.text;
}

TEST(TextTest, WritesAShellWordInTheAskedStyleOnlyWhenTheShellTakesItThereAsItIs) {
    const struct {
        ShellStyle style;
        std::string text;
        std::string word;
    } cases[] = {
        {ShellStyle::Bare, "shop.ondrel.json", "shop.ondrel.json"},
        {ShellStyle::Bare, "wrenhold-ondrel_2", "wrenhold-ondrel_2"},
        {ShellStyle::Bare, "a:b/c@d%e+f=g,h", "a:b/c@d%e+f=g,h"},
        {ShellStyle::Bare, "-rf", "-rf"},
        {ShellStyle::Bare, "", "''"},
        {ShellStyle::Bare, "Shop login", "'Shop login'"},
        {ShellStyle::Bare, "~", "'~'"},
        {ShellStyle::Bare, "*.json", "'*.json'"},
        {ShellStyle::Bare, "{a,b}", "'{a,b}'"},
        {ShellStyle::Bare, "a;b", "'a;b'"},
        {ShellStyle::Bare, "\xC3\xA9t\xC3\xA9", "'\xC3\xA9t\xC3\xA9'"},
        {ShellStyle::Bare, "it's", R"('it'\''s')"},
        {ShellStyle::DoubleQuoted, "Switch", R"("Switch")"},
        {ShellStyle::DoubleQuoted, "Shop login", R"("Shop login")"},
        {ShellStyle::DoubleQuoted, "Bob's * ~ {a,b} ; & | < > # % é 😀", R"("Bob's * ~ {a,b} ; & | < > # % é 😀")"},
        {ShellStyle::DoubleQuoted, "", R"("")"},
        {ShellStyle::DoubleQuoted, "say \"hi\"", R"('say "hi"')"},
        {ShellStyle::DoubleQuoted, "$HOME", R"('$HOME')"},
        {ShellStyle::DoubleQuoted, "`id`", R"('`id`')"},
        {ShellStyle::DoubleQuoted, "back\\slash", R"('back\slash')"},
        {ShellStyle::DoubleQuoted, "!!", R"('!!')"},
        {ShellStyle::DoubleQuoted, "two\nlines", "'two\nlines'"},
        {ShellStyle::DoubleQuoted, "tab\there", "'tab\there'"},
        {ShellStyle::DoubleQuoted, "bell\x07", "'bell\x07'"},
        {ShellStyle::DoubleQuoted, "del\x7F", "'del\x7F'"},
        {ShellStyle::DoubleQuoted, "next\xC2\x85line", "'next\xC2\x85line'"},          // U+0085, a C1 control
        {ShellStyle::DoubleQuoted, "line\xE2\x80\xA8separator", "'line\xE2\x80\xA8separator'"},
        {ShellStyle::DoubleQuoted, "broken \xFF", "'broken \xFF'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShellWordAs(c.style, c.text), c.word) << c.text;
    }
}

// What the shell makes of the word is the text itself, in either form.
TEST(TextTest, AShellReadsAShellWordBackAsTheText) {
    for (const std::string text : {"it's", "a 'b' \"c\" $d `e` \\f", "new\nline", "", "-n", "plain-word"}) {
        for (const std::string& word : {ShellWord(text), ShellWordAs(ShellStyle::Bare, text)}) {
            const std::string command = "printf '%s' " + word;
            FILE* shell = ::popen(command.c_str(), "r");
            ASSERT_NE(shell, nullptr);
            std::string read;
            char buffer[256];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, shell)) > 0;) read.append(buffer, n);
            ASSERT_EQ(WEXITSTATUS(::pclose(shell)), 0) << word;
            EXPECT_EQ(read, text) << word;
        }
    }
}

TEST(TextTest, CountsAndCutsInUtf16Units) {
    const std::string text = "a\xF0\x9F\x98\x80" "b";  // a, an emoji (two units), b
    EXPECT_EQ(Utf16Length(text), 4U);
    EXPECT_EQ(CutUtf16(text, 2), "a");  // the emoji does not fit in one unit and is not split
    EXPECT_EQ(CutUtf16(text, 3), "a\xF0\x9F\x98\x80");
    EXPECT_EQ(CutUtf16(text, 10), text);
}

TEST(TextTest, CutsWithAnEllipsisWithinTheLimit) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // two units
    struct Case {
        std::string text;
        std::size_t units;
        std::string cut;
    };
    const Case cases[] = {
        {"abcdef", 6, "abcdef"},                     // fits exactly: nothing added
        {"abcdef", 5, "abcd\u2026"},                 // five units, the ellipsis among them
        {"", 0, ""},
        {"ab", 0, "\u2026"},
        {"a" + emoji + "b", 3, "a\u2026"},           // the emoji does not fit beside the ellipsis
        {"a" + emoji + "bc", 4, "a" + emoji + "\u2026"},
        {"\xC3\xA9t\xC3\xA9 long", 3, "\xC3\xA9t\u2026"},  // counted in characters, not bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CutWithEllipsis(c.text, c.units), c.cut) << c.text << " in " << c.units;
    }
}

TEST(TextTest, FindsTheFirstMalformedByte) {
    struct Case {
        std::string text;
        std::optional<std::size_t> offset;
    };
    const Case cases[] = {
        {"plain", std::nullopt},
        {"caf\xC3\xA9", std::nullopt},
        {"ab\xFF", 2},
        {"ab\xC3", 2},              // truncated sequence
        {"\xC0\xAF", 0},            // overlong
        {"x\xED\xA0\x80", 1},       // surrogate
        {"\xF4\x90\x80\x80", 0},    // beyond U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(FirstInvalidUtf8(c.text), c.offset) << c.text;
}

TEST(TextTest, ParsesDigitsOnly) {
    EXPECT_EQ(ParseDigits("0042"), 42);
    EXPECT_EQ(ParseDigits("2147483647"), 2147483647);
    EXPECT_EQ(ParseDigits("2147483648"), std::nullopt);
    EXPECT_EQ(ParseDigits("-1"), std::nullopt);
    EXPECT_EQ(ParseDigits("+1"), std::nullopt);
    EXPECT_EQ(ParseDigits(" 1"), std::nullopt);
    EXPECT_EQ(ParseDigits(""), std::nullopt);
}

}  // namespace
}  // namespace wrenhold::text
