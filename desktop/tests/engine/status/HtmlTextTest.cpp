#include "engine/status/HtmlText.h"

#include <gtest/gtest.h>

namespace wrenhold::ondrel::html {
namespace {

std::string Encoded(std::string_view text) {
    std::string out = "[";
    AppendEncoded(out, text);
    return out + "]";
}

TEST(HtmlTextTest, EncodesMarkupQuotesAndCharactersAsThePageNeeds) {
    const struct {
        const char* name;
        std::string text;
        std::string encoded;
    } cases[] = {
        {"empty", "", "[]"},
        {"plain", "Shop API 2", "[Shop API 2]"},
        {"markup", "R&D <Lab>", "[R&amp;D &lt;Lab&gt;]"},
        {"quotes", "say \"hi\" it's", "[say &quot;hi&quot; it&#39;s]"},
        {"script", "<script>alert(1)</script>", "[&lt;script&gt;alert(1)&lt;/script&gt;]"},
        {"no-break space, the start of the range", "a\xC2\xA0" "b", "[a&#160;b]"},
        {"e acute", "caf\xC3\xA9", "[caf&#233;]"},
        {"y diaeresis, the end of the range", "\xC3\xBF", "[&#255;]"},
        {"just below the range stays", "\xC2\x9F", "[\xC2\x9F]"},
        {"just above the range stays", "\xC4\x80", "[\xC4\x80]"},
        {"euro sign stays", "5 \xE2\x82\xAC", "[5 \xE2\x82\xAC]"},
        {"outside the basic plane", "\xF0\x9F\x98\x80!", "[&#128512;!]"},
        {"highest code point", "\xF4\x8F\xBF\xBF", "[&#1114111;]"},
        {"unpaired high surrogate", "a\xED\xA0\xBD" "b", "[a\xEF\xBF\xBD" "b]"},
        {"unpaired low surrogate", "\xED\xB8\x80", "[\xEF\xBF\xBD]"},
        {"low before high", "\xED\xB8\x80\xED\xA0\xBD", "[\xEF\xBF\xBD\xEF\xBF\xBD]"},
        {"high surrogate at the end", "x\xED\xA0\xBD", "[x\xEF\xBF\xBD]"},
        {"surrogates encoded one by one make their character", "\xED\xA0\xBD\xED\xB8\x80", "[&#128512;]"},
        {"stray continuation byte", "a\x80" "b", "[a\xEF\xBF\xBD" "b]"},
        {"cut-off sequence", "\xE2\x82", "[\xEF\xBF\xBD\xEF\xBF\xBD]"},
        {"line breaks and tabs stay", "a\nb\tc", "[a\nb\tc]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encoded(c.text), c.encoded);
    }
}

}  // namespace
}  // namespace wrenhold::ondrel::html
