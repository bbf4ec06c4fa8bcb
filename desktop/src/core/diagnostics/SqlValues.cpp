#include "core/diagnostics/SqlValues.h"

#include "core/diagnostics/ScrubRule.h"

#include <utility>
#include <vector>

namespace wrenhold::core::diagnostics {
namespace {

// One kind of quoted value: the text before it, the text after it, and what takes the place of
// both with the value between them. The value runs from the first opening to the last closing in
// the whole text, across line breaks, as a greedy ".*" between the two would take it; and the
// closing text the opening is joined to being the last one, no second value can follow.
struct SqlValue {
    text::Regex Opening;
    std::string_view Closing;
    Replacement With;
};

const std::vector<SqlValue>& SqlValues() {
    static const std::vector<SqlValue> values = [] {
        const UnicodeClasses c;
        constexpr auto options = text::RegexOptions::UnicodeClasses;
        std::vector<SqlValue> list;
        list.push_back({text::Regex(R"(The duplicate key value is \()", options), ").",
                        Replacement("The duplicate key value is (...).")});
        list.push_back({text::Regex("Truncated value: '", options), "'.", Replacement("Truncated value: '...'.")});
        list.push_back({text::Regex("converting the (?<type>" + c.Word + "+) value '", options), "' to",
                        Replacement("converting the ${type} value '...' to")});
        return list;
    }();
    return values;
}

// One search for the last closing from the back, then one for the first opening that ends before it:
// linear, where matching ".*" would scan the rest of the text again from every opening.
void Remove(const SqlValue& value, std::string& text) {
    const std::size_t closing = text.rfind(value.Closing);
    if (closing == std::string_view::npos) return;
    const auto opening = value.Opening.Search(std::string_view(text).substr(0, closing));
    if (!opening) return;
    std::string out(text, 0, opening->Position());
    value.With.AppendTo(out, *opening);
    out.append(text, closing + value.Closing.size());
    text = std::move(out);
}

}  // namespace

void RemoveSqlValues(std::string& text) {
    for (const SqlValue& value : SqlValues()) Remove(value, text);
}

}  // namespace wrenhold::core::diagnostics
