#include "core/text/Text.h"
#include "core/text/Ellipsis.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <limits>
#include <locale.h>

namespace wrenhold::text {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// Length of a well-formed UTF-8 sequence starting at `offset`, or 0 when it is malformed.
std::size_t SequenceLength(std::string_view text, std::size_t offset) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    const auto continuation = [&](std::size_t i) {
        return offset + i < text.size() && (byte(i) & 0xC0U) == 0x80U;
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80U) return 1;
    if (lead >= 0xC2U && lead <= 0xDFU) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0U && lead <= 0xEFU) {
        if (!continuation(1) || !continuation(2)) return 0;
        if (lead == 0xE0U && byte(1) < 0xA0U) return 0;  // overlong
        if (lead == 0xEDU && byte(1) >= 0xA0U) return 0;  // surrogate
        return 3;
    }
    if (lead >= 0xF0U && lead <= 0xF4U) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (lead == 0xF0U && byte(1) < 0x90U) return 0;  // overlong
        if (lead == 0xF4U && byte(1) >= 0x90U) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

// Whether the eight bytes from `bytes` on are all ASCII.
bool EightAscii(const char* bytes) noexcept {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return (word & 0x8080808080808080U) == 0;
}

// glibc's built-in C.UTF-8 locale carries the Unicode simple case mappings and does not depend
// on the user's locale settings, which makes it the invariant culture's case rules.
locale_t InvariantLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

template <typename Map>
std::string MapCase(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    std::size_t offset = 0;
    while (offset < text.size()) {
        const auto c = static_cast<unsigned char>(text[offset]);
        if (c < 0x80U) {
            out.push_back(static_cast<char>(map(c)));
            ++offset;
            continue;
        }
        const std::size_t start = offset;
        const char32_t cp = NextCodePoint(text, offset);
        if (cp == Replacement && offset - start == 1) {
            out.append(text.substr(start, 1));  // keep malformed bytes as they are
            continue;
        }
        AppendUtf8(out, map(cp));
    }
    return out;
}

char32_t LowerOf(char32_t c) noexcept {
    if (c < 0x80U) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    const locale_t locale = InvariantLocale();
    return locale ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale)) : c;
}

char32_t UpperOf(char32_t c) noexcept {
    if (c < 0x80U) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    const locale_t locale = InvariantLocale();
    return locale ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale)) : c;
}

bool IsBareShellCharacter(char c) noexcept {
    static constexpr std::string_view Punctuation = "-_.:/@%+=,";
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           Punctuation.find(c) != std::string_view::npos;
}

// Inside double quotes a shell still expands $ and `, takes \ as an escape and, in an interactive
// bash, ! as a history reference; control characters and line breaks would not survive being
// shown and pasted.
bool IsPlainBetweenDoubleQuotes(std::string_view text) noexcept {
    if (FirstInvalidUtf8(text)) return false;
    for (std::size_t offset = 0; offset < text.size();) {
        const char32_t c = NextCodePoint(text, offset);
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
        if (control || c == '"' || c == '$' || c == '`' || c == '\\' || c == '!') return false;
    }
    return true;
}

}  // namespace

bool IsWhiteSpace(char32_t c) noexcept {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view TrimStart(std::string_view text) noexcept {
    std::size_t offset = 0;
    while (offset < text.size()) {
        std::size_t next = offset;
        if (!IsWhiteSpace(NextCodePoint(text, next))) break;
        offset = next;
    }
    return text.substr(offset);
}

std::string_view TrimEnd(std::string_view text) noexcept {
    std::size_t end = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        if (!IsWhiteSpace(NextCodePoint(text, offset))) end = offset;
    }
    return text.substr(0, end);
}

std::string_view Trim(std::string_view text) noexcept { return TrimEnd(TrimStart(text)); }

bool IsBlank(std::string_view text) noexcept { return TrimStart(text).empty(); }

bool IsBlank(const std::optional<std::string>& text) noexcept { return !text || IsBlank(*text); }

std::optional<std::string> TrimmedOrNone(const std::optional<std::string>& text) {
    if (IsBlank(text)) return std::nullopt;
    return std::string(Trim(*text));
}

std::string ToLower(std::string_view text) { return MapCase(text, LowerOf); }

std::string ToUpper(std::string_view text) { return MapCase(text, UpperOf); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Compares character by character as FoldCase(a) == FoldCase(b) would, without building either.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const std::size_t startA = i;
        const std::size_t startB = j;
        const char32_t ca = NextCodePoint(a, i);
        const char32_t cb = NextCodePoint(b, j);
        const bool malformedA = ca == Replacement && i - startA == 1;
        const bool malformedB = cb == Replacement && j - startB == 1;
        if (malformedA || malformedB) {
            // Malformed bytes stay as they are, so they match only the same byte.
            if (!(malformedA && malformedB && a[startA] == b[startB])) return false;
            continue;
        }
        if (ca != cb && UpperOf(ca) != UpperOf(cb)) return false;
    }
    return i == a.size() && j == b.size();
}

// Upper case is the fold: EqualsIgnoreCase above compares the upper case of each character, and
// malformed bytes, kept as they are, match only themselves in both. A kept byte cannot join the
// bytes after it into a character either, as an encoded character never starts with a
// continuation byte.
std::string FoldCase(std::string_view text) { return MapCase(text, UpperOf); }

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return ToUpper(text).starts_with(ToUpper(prefix));
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    return ToUpper(text).ends_with(ToUpper(suffix));
}

std::size_t Utf16Length(std::string_view text) noexcept {
    std::size_t units = 0;
    std::size_t offset = 0;
    while (offset < text.size()) units += NextCodePoint(text, offset) > 0xFFFFU ? 2U : 1U;
    return units;
}

std::string_view CutUtf16(std::string_view text, std::size_t units) noexcept {
    std::size_t used = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        std::size_t next = offset;
        const std::size_t width = NextCodePoint(text, next) > 0xFFFFU ? 2U : 1U;
        if (used + width > units) break;
        used += width;
        offset = next;
    }
    return text.substr(0, offset);
}

std::string CutWithEllipsis(std::string_view text, std::size_t units) {
    const std::string_view whole = CutUtf16(text, units);
    if (whole.size() == text.size()) return std::string(text);
    std::string cut(CutUtf16(whole, units > 0 ? units - 1 : 0));
    cut += "\u2026";
    return cut;
}

std::optional<std::size_t> FirstInvalidUtf8(std::string_view text) noexcept {
    std::size_t offset = 0;
    while (offset < text.size()) {
        // Runs of ASCII, most of any text, are passed over eight bytes at a time.
        if (text.size() - offset >= 8 && EightAscii(text.data() + offset)) {
            offset += 8;
            continue;
        }
        const std::size_t length = SequenceLength(text, offset);
        if (length == 0) return offset;
        offset += length;
    }
    return std::nullopt;
}

std::string ToValidUtf8(std::string_view text) {
    if (!FirstInvalidUtf8(text)) return std::string(text);
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) AppendUtf8(valid, NextCodePoint(text, offset));
    return valid;
}

char32_t NextCodePoint(std::string_view text, std::size_t& offset) noexcept {
    const std::size_t length = SequenceLength(text, offset);
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[offset + i])); };
    char32_t cp = Replacement;
    switch (length) {
        case 1: cp = byte(0); break;
        case 2: cp = ((byte(0) & 0x1FU) << 6) | (byte(1) & 0x3FU); break;
        case 3: cp = ((byte(0) & 0x0FU) << 12) | ((byte(1) & 0x3FU) << 6) | (byte(2) & 0x3FU); break;
        case 4:
            cp = ((byte(0) & 0x07U) << 18) | ((byte(1) & 0x3FU) << 12) | ((byte(2) & 0x3FU) << 6) | (byte(3) & 0x3FU);
            break;
        default: break;
    }
    offset += length == 0 ? 1 : length;
    return cp;
}

void AppendUtf8(std::string& out, char32_t c) {
    const auto put = [&](char32_t v) { out.push_back(static_cast<char>(v)); };
    if (c < 0x80U) {
        put(c);
    } else if (c < 0x800U) {
        put(0xC0U | (c >> 6));
        put(0x80U | (c & 0x3FU));
    } else if (c < 0x10000U) {
        put(0xE0U | (c >> 12));
        put(0x80U | ((c >> 6) & 0x3FU));
        put(0x80U | (c & 0x3FU));
    } else {
        put(0xF0U | (c >> 18));
        put(0x80U | ((c >> 12) & 0x3FU));
        put(0x80U | ((c >> 6) & 0x3FU));
        put(0x80U | (c & 0x3FU));
    }
}

std::optional<int> ParseDigits(std::string_view text) noexcept {
    if (text.empty()) return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string ShellWord(std::string_view text) {
    std::string word = "'";
    for (const char c : text) {
        if (c == '\'') {
            word += "'\\''";
        } else {
            word += c;
        }
    }
    return word + "'";
}

std::string ShellWordAs(ShellStyle style, std::string_view text) {
    switch (style) {
        case ShellStyle::Bare:
            if (!text.empty() && std::all_of(text.begin(), text.end(), IsBareShellCharacter)) return std::string(text);
            break;
        case ShellStyle::DoubleQuoted:
            if (IsPlainBetweenDoubleQuotes(text)) return "\"" + std::string(text) + "\"";
            break;
    }
    return ShellWord(text);
}

std::string PercentEncode(std::string_view text) {
    static constexpr std::string_view Hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(Hex[c >> 4U]);
            out.push_back(Hex[c & 0x0FU]);
        }
    }
    return out;
}

}  // namespace wrenhold::text
