#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// PCRE2's compiled form and match data; kept opaque so that pcre2.h stays out of every includer.
struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

// The program's one regular-expression engine: PCRE2 over UTF-8 text. A pattern is compiled once
// and is read-only afterwards, so one Regex may be used by any number of threads at once; each
// match gets its own working memory.
namespace wrenhold::text {

enum class RegexOptions : std::uint32_t {
    None = 0,
    // Letters match in any case, by Unicode case folding (culture-independent).
    IgnoreCase = 1U << 0U,
    // \s, \w, \d and \b follow the Unicode properties instead of ASCII only.
    UnicodeClasses = 1U << 1U,
};

[[nodiscard]] constexpr RegexOptions operator|(RegexOptions a, RegexOptions b) noexcept {
    return static_cast<RegexOptions>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

[[nodiscard]] constexpr bool HasOption(RegexOptions options, RegexOptions option) noexcept {
    return (static_cast<std::uint32_t>(options) & static_cast<std::uint32_t>(option)) != 0;
}

// One successful match. Its texts are views into the text that was matched, which the caller
// keeps alive while it reads them; offsets count bytes.
class RegexMatch {
public:
    [[nodiscard]] std::string_view Value() const noexcept { return Span(0).value_or(std::string_view()); }
    [[nodiscard]] std::size_t Position() const noexcept { return offsets_[0]; }
    [[nodiscard]] std::size_t Length() const noexcept { return offsets_[1] - offsets_[0]; }

    // The text of the named group, or nothing when the group took no part in the match.
    // A name the pattern does not have is a programming error: std::invalid_argument.
    [[nodiscard]] std::optional<std::string_view> Group(std::string_view name) const;

private:
    friend class Regex;
    RegexMatch(std::shared_ptr<const pcre2_real_code_8> code, std::string_view subject,
               std::vector<std::size_t> offsets)
        : code_(std::move(code)), subject_(subject), offsets_(std::move(offsets)) {}

    [[nodiscard]] std::optional<std::string_view> Span(std::size_t group) const noexcept;

    std::shared_ptr<const pcre2_real_code_8> code_;
    std::string_view subject_;
    std::vector<std::size_t> offsets_;  // start and end of each group, PCRE2_UNSET when unused
};

class Regex {
public:
    // Compiles the pattern in UTF mode; a pattern PCRE2 refuses throws std::invalid_argument
    // naming the fault and its offset. Text that is not well-formed UTF-8 can still be matched:
    // its malformed bytes simply match nothing.
    explicit Regex(std::string_view pattern, RegexOptions options = RegexOptions::None);

    // The first match that starts at or after `start` (a byte offset), or nothing.
    [[nodiscard]] std::optional<RegexMatch> Search(std::string_view text, std::size_t start = 0) const;

    // A match that spans the whole text, from its first byte to its last, or nothing.
    [[nodiscard]] std::optional<RegexMatch> MatchWhole(std::string_view text) const;

    // Every match in the text, left to right and without overlap: each search starts where the last
    // match ended (one character further after an empty match). Each Search reads ahead through the
    // rest of the text (for malformed UTF-8, and for characters a match must hold), so finding many
    // matches by calling it again and again costs time in the square of the text's length; this
    // costs time in proportion to it, and runs as machine code where PCRE2 can make it. Malformed
    // bytes match nothing, as in Search: each run of well-formed text between them is searched on
    // its own, and its edges count as the text's edges for lookarounds and \b (not for ^ and $). An
    // empty match at the edge of a run may fall at another place than Search would put it. A pattern
    // that gives up (PCRE2's match limit) throws std::runtime_error, as in Search.
    void ForEachMatch(std::string_view text, const std::function<void(const RegexMatch&)>& onMatch) const;

    [[nodiscard]] bool IsMatch(std::string_view text) const { return Search(text).has_value(); }
    [[nodiscard]] bool IsWholeMatch(std::string_view text) const { return MatchWhole(text).has_value(); }

    // The text with each character that the pattern does not match on its own replaced by
    // `replacement`; a malformed byte is a character the pattern does not match.
    [[nodiscard]] std::string KeepingOnly(std::string_view text, std::string_view replacement) const;

private:
    [[nodiscard]] std::optional<RegexMatch> Run(std::string_view text, std::size_t start,
                                                std::uint32_t matchOptions) const;
    // The pattern as ForEachMatch runs it, made on its first call.
    struct WellFormed;

    // ForEachMatch over one run of well-formed text, the runLength bytes from runStart.
    void SearchRun(const WellFormed& pattern, std::string_view text, std::size_t runStart, std::size_t runLength,
                   std::uint32_t options, pcre2_real_match_data_8& data,
                   const std::function<void(const RegexMatch&)>& onMatch) const;

    std::shared_ptr<const pcre2_real_code_8> code_;
    std::shared_ptr<WellFormed> wellFormed_;
};

}  // namespace wrenhold::text
