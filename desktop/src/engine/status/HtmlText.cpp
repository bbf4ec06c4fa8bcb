#include "engine/status/HtmlText.h"

#include "core/text/Text.h"

#include <fmt/format.h>

#include <cstdint>
#include <iterator>

namespace wrenhold::ondrel::html {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// The surrogate whose three-byte encoding starts at `offset` (ED A0..BF 80..BF), or 0. Well-formed
// UTF-8 never holds one, so the shared decoder takes these bytes as malformed.
char32_t SurrogateAt(std::string_view text, std::size_t offset) noexcept {
    if (offset + 3 > text.size()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    if (byte(0) != 0xED || byte(1) < 0xA0 || byte(1) > 0xBF || (byte(2) & 0xC0) != 0x80) return 0;
    return 0xD000U | ((byte(1) & 0x3FU) << 6U) | (byte(2) & 0x3FU);
}

bool IsPlainAscii(char c) noexcept {
    return static_cast<unsigned char>(c) < 0x80 && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
}

bool IsHighSurrogate(char32_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

// The character at `offset`, moving past it: a pair of encoded surrogates as the one character
// they stand for, an unpaired surrogate as U+FFFD.
char32_t NextCharacter(std::string_view text, std::size_t& offset) noexcept {
    const char32_t surrogate = SurrogateAt(text, offset);
    if (surrogate == 0) return text::NextCodePoint(text, offset);
    offset += 3;
    if (!IsHighSurrogate(surrogate)) return Replacement;
    const char32_t low = SurrogateAt(text, offset);
    if (!IsLowSurrogate(low)) return Replacement;
    offset += 3;
    return 0x10000U + ((surrogate - 0xD800U) << 10U) + (low - 0xDC00U);
}

}  // namespace

void AppendEncoded(std::string& out, std::string_view text) {
    std::size_t offset = 0;
    while (offset < text.size()) {
        // Runs of plain ASCII, the bulk of any name, are copied in one piece.
        std::size_t plain = offset;
        while (plain < text.size() && IsPlainAscii(text[plain])) ++plain;
        out.append(text.substr(offset, plain - offset));
        offset = plain;
        if (offset == text.size()) return;
        const char32_t c = NextCharacter(text, offset);
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default:
                if ((c >= 0xA0 && c <= 0xFF) || c > 0xFFFF) {
                    fmt::format_to(std::back_inserter(out), "&#{};", static_cast<std::uint32_t>(c));
                } else {
                    text::AppendUtf8(out, c);
                }
        }
    }
}

}  // namespace wrenhold::ondrel::html
