#include "core/text/Regex.h"

#include "core/text/Text.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace wrenhold::text {
namespace {

std::string ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
    if (length < 0) return "PCRE2 error " + std::to_string(code);
    return {reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length)};
}

// PCRE2 reads a subject through a pointer even when it is empty; an empty view may hold none.
PCRE2_SPTR Pointer(std::string_view text) noexcept {
    static constexpr char empty[] = "";
    return reinterpret_cast<PCRE2_SPTR>(text.data() != nullptr ? text.data() : empty);
}

struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const noexcept { pcre2_match_data_free(data); }
};

using MatchData = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;

MatchData MatchDataFor(const pcre2_code* code) {
    MatchData data(pcre2_match_data_create_from_pattern(code, nullptr));
    if (!data) throw std::bad_alloc();
    return data;
}

// The compiled pattern; with machine code too when `jitOptions` asks for it and PCRE2 can make it
// (where it cannot, for want of JIT support or of executable memory, the interpreter runs the pattern).
std::shared_ptr<const pcre2_code> Compile(std::string_view pattern, std::uint32_t flags, std::uint32_t jitOptions = 0) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(Pointer(pattern), pattern.size(), flags, &error, &errorOffset, nullptr);
    if (code == nullptr) {
        throw std::invalid_argument("The regular expression \"" + std::string(pattern) + "\" is not valid at offset " +
                                    std::to_string(errorOffset) + ": " + ErrorText(error) + ".");
    }
    if (jitOptions != 0) (void)pcre2_jit_compile(code, jitOptions);
    return {code, [](const pcre2_code* c) { pcre2_code_free(const_cast<pcre2_code*>(c)); }};
}

// One call with the pattern's machine code when it has some. That code backtracks on a small stack
// (32 KiB) where the interpreter uses the heap, so a search that needs more runs again in the interpreter.
int MatchOnce(const pcre2_code* code, std::string_view subject, std::size_t length, std::size_t start,
              std::uint32_t options, pcre2_match_data* data) {
    const int result = pcre2_match(code, Pointer(subject), length, start, options, data, nullptr);
    if (result != PCRE2_ERROR_JIT_STACKLIMIT) return result;
    return pcre2_match(code, Pointer(subject), length, start, options | PCRE2_NO_JIT, data, nullptr);
}

// pcre2_match's result as "no match" (false) or "a match" (true); anything else is a failure.
bool Matched(int result) {
    if (result == PCRE2_ERROR_NOMATCH) return false;
    if (result < 0) throw std::runtime_error("A regular expression could not be matched: " + ErrorText(result) + ".");
    return true;
}

// The start and end of every group, moved by `shift` bytes; unset groups stay unset.
std::vector<std::size_t> Offsets(pcre2_match_data* data, std::size_t shift) {
    const std::uint32_t pairs = pcre2_get_ovector_count(data);
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    std::vector<std::size_t> offsets(ovector, ovector + 2U * pairs);
    for (std::size_t& offset : offsets) {
        if (offset != PCRE2_UNSET) offset += shift;
    }
    return offsets;
}

}  // namespace

// The pattern compiled for text known to be well-formed, which PCRE2 then need not check again, and
// as machine code: ForEachMatch runs over long texts, where that is some ten times quicker than
// PCRE2's interpreter. Most patterns never search that way, so it is made on first use, once.
struct Regex::WellFormed {
    WellFormed(std::string_view pattern, std::uint32_t flags) : Pattern(pattern), Flags(flags) {}

    const WellFormed& Ready() {
        std::call_once(once_, [this] {
            Code = Compile(Pattern, Flags, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD);
            std::uint32_t length = 0;
            if (pcre2_pattern_info(Code.get(), PCRE2_INFO_MINLENGTH, &length) == 0) MinLength = length;
        });
        return *this;
    }

    std::string Pattern;
    std::uint32_t Flags;
    std::shared_ptr<const pcre2_code> Code;
    // No match holds fewer characters than this, so a run of fewer bytes holds none.
    std::size_t MinLength = 0;

private:
    std::once_flag once_;
};

Regex::Regex(std::string_view pattern, RegexOptions options) {
    std::uint32_t flags = PCRE2_UTF;
    if (HasOption(options, RegexOptions::IgnoreCase)) flags |= PCRE2_CASELESS;
    if (HasOption(options, RegexOptions::UnicodeClasses)) flags |= PCRE2_UCP;
    code_ = Compile(pattern, flags | PCRE2_MATCH_INVALID_UTF);
    wellFormed_ = std::make_shared<WellFormed>(pattern, flags);
}

std::optional<RegexMatch> Regex::Search(std::string_view text, std::size_t start) const {
    if (start > text.size()) return std::nullopt;
    return Run(text, start, 0);
}

std::optional<RegexMatch> Regex::MatchWhole(std::string_view text) const {
    return Run(text, 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED);
}

std::optional<RegexMatch> Regex::Run(std::string_view text, std::size_t start, std::uint32_t matchOptions) const {
    // Match data per call keeps concurrent matches on the shared pattern apart.
    const MatchData data = MatchDataFor(code_.get());
    if (!Matched(pcre2_match(code_.get(), Pointer(text), text.size(), start, matchOptions, data.get(), nullptr))) {
        return std::nullopt;
    }
    return RegexMatch(code_, text, Offsets(data.get(), 0));
}

void Regex::ForEachMatch(std::string_view text, const std::function<void(const RegexMatch&)>& onMatch) const {
    const WellFormed& pattern = wellFormed_->Ready();
    const MatchData data = MatchDataFor(pattern.Code.get());
    std::size_t runStart = 0;
    while (true) {
        // A byte that continues a character cannot start one: after a malformed byte (or at the
        // start) it is passed over with it, as PCRE2 passes over a malformed sequence as a whole.
        while (runStart < text.size() && (static_cast<unsigned char>(text[runStart]) & 0xC0U) == 0x80U) ++runStart;
        const std::string_view rest = text.substr(runStart);
        const std::string_view run = rest.substr(0, FirstInvalidUtf8(rest).value_or(rest.size()));
        const bool last = runStart + run.size() == text.size();
        std::uint32_t options = PCRE2_NO_UTF_CHECK;
        if (runStart > 0) options |= PCRE2_NOTBOL;
        if (!last) options |= PCRE2_NOTEOL;
        // Malformed bytes close together leave runs too short to hold a match, not worth a search.
        if (run.size() >= pattern.MinLength) SearchRun(pattern, text, runStart, run.size(), options, *data, onMatch);
        if (last) return;
        runStart += run.size() + 1;  // past one malformed byte
    }
}

// Before each attempt PCRE2 looks ahead for the characters a match must start with or hold, as far
// as the end of the text it is given, and it keeps what it found only for the one call: over the
// many calls of a long text with many matches, that adds up to time in the square of the length.
// So each call is given only a window of the run, and PCRE2_PARTIAL_HARD makes it say when a match
// might go on past the window's end; then that search runs again with a window twice as long.
void Regex::SearchRun(const WellFormed& pattern, std::string_view text, std::size_t runStart, std::size_t runLength,
                      std::uint32_t options, pcre2_match_data& data,
                      const std::function<void(const RegexMatch&)>& onMatch) const {
    const std::string_view run = text.substr(runStart, runLength);
    constexpr std::size_t FirstWindow = 4096;
    std::size_t window = FirstWindow;
    std::size_t from = 0;
    while (from <= run.size()) {
        std::size_t end = run.size() - from > window ? from + window : run.size();
        while (end < run.size() && (static_cast<unsigned char>(run[end]) & 0xC0U) == 0x80U) --end;  // whole characters
        const bool whole = end == run.size();
        const int result =
            MatchOnce(pattern.Code.get(), run, end, from, options | (whole ? 0U : PCRE2_PARTIAL_HARD), &data);
        if (result == PCRE2_ERROR_PARTIAL) {
            // Every start before the partial one failed within the window.
            from = pcre2_get_startchar(&data);
            window *= 2;
            continue;
        }
        if (!Matched(result)) {
            if (whole) return;
            from = end;
            continue;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(&data);
        const std::size_t begin = ovector[0];
        from = ovector[1];
        onMatch(RegexMatch(code_, text, Offsets(&data, runStart)));
        window = FirstWindow;
        if (from == begin) {  // an empty match: the next search starts one character further
            if (from == run.size()) return;
            (void)NextCodePoint(run, from);
        }
    }
}

std::optional<std::string_view> RegexMatch::Group(std::string_view name) const {
    const std::string key(name);
    const int number = pcre2_substring_number_from_name(code_.get(), reinterpret_cast<PCRE2_SPTR>(key.c_str()));
    if (number < 0) throw std::invalid_argument("The regular expression has no group named \"" + key + "\".");
    return Span(static_cast<std::size_t>(number));
}

std::optional<std::string_view> RegexMatch::Span(std::size_t group) const noexcept {
    if (2U * group + 1U >= offsets_.size()) return std::nullopt;
    const std::size_t begin = offsets_[2U * group];
    const std::size_t end = offsets_[2U * group + 1U];
    if (begin == PCRE2_UNSET || end == PCRE2_UNSET) return std::nullopt;
    return subject_.substr(begin, end - begin);
}

std::string Regex::KeepingOnly(std::string_view text, std::string_view replacement) const {
    std::string kept;
    kept.reserve(text.size());
    std::size_t offset = 0;
    while (offset < text.size()) {
        std::string one;
        AppendUtf8(one, NextCodePoint(text, offset));
        if (IsWholeMatch(one)) {
            kept += one;
        } else {
            kept += replacement;
        }
    }
    return kept;
}

}  // namespace wrenhold::text
