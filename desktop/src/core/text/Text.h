#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The one place where text is measured, cut, trimmed and compared. Texts are UTF-8; lengths and
// cuts count UTF-16 code units, as every length limit of the program's files and screens does,
// and never split a character. Case rules are culture-invariant.
namespace wrenhold::text {

// True for the Unicode white-space characters (the space separators, line and paragraph
// separators, and U+0009 to U+000D, U+0085).
[[nodiscard]] bool IsWhiteSpace(char32_t c) noexcept;

[[nodiscard]] std::string_view Trim(std::string_view text) noexcept;
[[nodiscard]] std::string_view TrimStart(std::string_view text) noexcept;
[[nodiscard]] std::string_view TrimEnd(std::string_view text) noexcept;

// Absent, empty or white space only.
[[nodiscard]] bool IsBlank(std::string_view text) noexcept;
[[nodiscard]] bool IsBlank(const std::optional<std::string>& text) noexcept;
[[nodiscard]] inline bool IsBlank(const std::string& text) noexcept { return IsBlank(std::string_view(text)); }
[[nodiscard]] inline bool IsBlank(const char* text) noexcept { return IsBlank(std::string_view(text)); }

// The trimmed text, or nothing when it is blank.
[[nodiscard]] std::optional<std::string> TrimmedOrNone(const std::optional<std::string>& text);

[[nodiscard]] std::string ToLower(std::string_view text);
[[nodiscard]] std::string ToUpper(std::string_view text);

// Ordinal comparison that ignores the case of letters.
[[nodiscard]] bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// The text with the case of its letters folded away: FoldCase(a) == FoldCase(b) exactly when
// EqualsIgnoreCase(a, b), so it is the key to hash or look up a name by when case does not matter.
[[nodiscard]] std::string FoldCase(std::string_view text);

[[nodiscard]] bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
[[nodiscard]] bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix);

// Length in UTF-16 code units (characters beyond the basic plane count two).
[[nodiscard]] std::size_t Utf16Length(std::string_view text) noexcept;

// The longest start of the text that holds at most `units` UTF-16 code units.
[[nodiscard]] std::string_view CutUtf16(std::string_view text, std::size_t units) noexcept;

// The offset of the first byte that is not part of well-formed UTF-8, or nothing when all is.
[[nodiscard]] std::optional<std::size_t> FirstInvalidUtf8(std::string_view text) noexcept;

// The text with each byte that is not part of well-formed UTF-8 replaced by U+FFFD.
[[nodiscard]] std::string ToValidUtf8(std::string_view text);

// Decodes one character at `offset` and moves past it; malformed bytes decode as U+FFFD, one byte each.
[[nodiscard]] char32_t NextCodePoint(std::string_view text, std::size_t& offset) noexcept;
void AppendUtf8(std::string& out, char32_t c);

// RFC 3986 data-string encoding of the text's UTF-8 bytes: every byte but the unreserved characters
// (A-Z a-z 0-9 - . _ ~) as "%" and two upper-case hexadecimal digits; a space is "%20", never "+".
// No value encoded so can add a query field or a path segment of its own.
[[nodiscard]] std::string PercentEncode(std::string_view text);

// The text as one word for a POSIX shell: in single quotes, inside which nothing is special, each
// single quote of the text written as '\''. For command lines the user is told to paste.
[[nodiscard]] std::string ShellWord(std::string_view text);

// How a command line shown to the user writes a value when the value allows it: as a bare word, or
// between double quotes.
enum class ShellStyle { Bare, DoubleQuoted };

// The text as one word for a POSIX shell, in the given style when the shell takes it there exactly
// as it is, and otherwise in single quotes as ShellWord gives it. A bare word is never empty and
// holds only ASCII letters and digits and - _ . : / @ % + = , ; between double quotes a text may hold
// anything but " $ ` \ ! and control characters (line breaks among them), in well-formed UTF-8.
[[nodiscard]] std::string ShellWordAs(ShellStyle style, std::string_view text);

// A whole text of ASCII digits only (no sign, no space) that fits a 32-bit signed integer.
[[nodiscard]] std::optional<int> ParseDigits(std::string_view text) noexcept;

}  // namespace wrenhold::text
