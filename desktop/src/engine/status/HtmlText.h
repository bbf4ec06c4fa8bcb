#pragma once

#include <string>
#include <string_view>

namespace wrenhold::ondrel::html {

// Appends the text HTML-encoded so that it reads as plain text in an element or a quoted attribute:
// & < > " and ' as entities, the characters U+00A0 to U+00FF and those beyond the basic plane as
// decimal references ("&#233;", "&#128512;"), everything else unchanged. The text is UTF-8 that may
// carry UTF-16 surrogates encoded one by one (as WTF-8 or CESU-8 do): a high surrogate followed by
// a low one is the character they make together, an unpaired one becomes U+FFFD, and so does each
// byte that is not part of a character.
void AppendEncoded(std::string& out, std::string_view text);

}  // namespace wrenhold::ondrel::html
