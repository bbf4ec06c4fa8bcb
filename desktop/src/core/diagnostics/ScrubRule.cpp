#include "core/diagnostics/ScrubRule.h"

#include <stdexcept>
#include <utility>

namespace wrenhold::core::diagnostics {

Replacement::Replacement(std::string_view pattern) {
    while (!pattern.empty()) {
        const std::size_t open = pattern.find("${");
        const std::size_t close = open == std::string_view::npos ? open : pattern.find('}', open);
        if (close == std::string_view::npos) {
            pieces_.emplace_back(std::string(pattern), false);
            return;
        }
        if (open > 0) pieces_.emplace_back(std::string(pattern.substr(0, open)), false);
        pieces_.emplace_back(std::string(pattern.substr(open + 2, close - open - 2)), true);
        pattern.remove_prefix(close + 1);
    }
}

void Replacement::AppendTo(std::string& out, const text::RegexMatch& match) const {
    for (const auto& [piece, isGroup] : pieces_) {
        if (isGroup) {
            out += match.Group(piece).value_or(std::string_view());
        } else {
            out += piece;
        }
    }
}

void ReplaceAll(const ScrubRule& rule, std::string& text) {
    std::string out;
    std::size_t copied = 0;
    const std::string_view in(text);
    rule.Pattern.ForEachMatch(in, [&](const text::RegexMatch& match) {
        out.append(in.substr(copied, match.Position() - copied));
        rule.With.AppendTo(out, match);
        copied = match.Position() + match.Length();
    });
    if (copied == 0) return;
    out.append(in.substr(copied));
    text = std::move(out);
}

std::string ApplyOrHide(const std::vector<ScrubRule>& rules, std::string_view text) {
    try {
        std::string result(text);
        for (const ScrubRule& rule : rules) ReplaceAll(rule, result);
        return result;
    } catch (const std::runtime_error&) {
        return "[A text of " + std::to_string(text.size()) +
               " bytes is hidden here: it was too complex to check for secrets.]";
    }
}

}  // namespace wrenhold::core::diagnostics
