#pragma once

#include "core/text/Regex.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The building blocks of SecretScrubber's steps.
namespace wrenhold::core::diagnostics {

// The text that takes a match's place: "${name}" stands for the text the named group matched
// (nothing when the group took no part), everything else is literal.
class Replacement {
public:
    explicit Replacement(std::string_view pattern);

    void AppendTo(std::string& out, const text::RegexMatch& match) const;

private:
    std::vector<std::pair<std::string, bool>> pieces_;  // literal text, or a group's name when true
};

struct ScrubRule {
    text::Regex Pattern;
    Replacement With;
};

// Every match of the rule, left to right and without overlap, replaced; the text between them stays.
// A text without a match is not copied. A pattern that gives up (PCRE2's match limit) throws
// std::runtime_error and leaves the text as it was.
void ReplaceAll(const ScrubRule& rule, std::string& text);

// The rules applied in order. When a pattern gives up on the text (PCRE2's match limit), nothing in
// it can be vouched for, and dropping it would lose the fact that something was written: the text
// comes back as one line saying it was hidden, never as itself.
[[nodiscard]] std::string ApplyOrHide(const std::vector<ScrubRule>& rules, std::string_view text);

// PCRE2's own \b, \w and \s differ from the Unicode rules the masking is defined by: its \w lacks
// the non-spacing marks and most connector punctuation, its \b knows nothing of the joiners, and its
// \s takes the Mongolian vowel separator. The classes are therefore spelled out.
struct UnicodeClasses {
    // "At the start of a word": not after a word character (letters, non-spacing marks, decimal
    // digits, connector punctuation, joiners). Every pattern that uses it begins with a word character.
    std::string WordStart = R"((?<![\p{L}\p{Mn}\p{Nd}\p{Pc}\x{200C}\x{200D}]))";
    std::string Word = R"([\p{L}\p{Mn}\p{Nd}\p{Pc}])";
    std::string SpaceChars = R"(\t\n\x0B\f\r\x85\p{Z})";
    std::string Space = "[" + SpaceChars + "]";
    // White space that does not end a line.
    std::string LineSpace = R"([\t\p{Zs}])";
    std::string LineEndChars = R"(\n\x0B\f\r\x85\x{2028}\x{2029})";
};

}  // namespace wrenhold::core::diagnostics
