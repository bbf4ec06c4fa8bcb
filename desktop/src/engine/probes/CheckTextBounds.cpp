#include "engine/probes/CheckTextBounds.h"

#include "core/text/Ellipsis.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::ondrel {

namespace {

// Cuts the text in place; says whether it was cut.
bool Cut(std::string& text, std::size_t units) {
    std::string cut = text::CutWithEllipsis(text, units);
    // A cut text may keep its byte length (a two-byte character and a letter give way to the three
    // bytes of "…"), so only the same text means nothing was cut.
    if (cut == text) return false;
    text = std::move(cut);
    return true;
}

bool Cut(std::optional<std::string>& text, std::size_t units) { return text && Cut(*text, units); }

}  // namespace

ProbeResult CheckTextBounds::Apply(ProbeResult result) {
    Cut(result.Summary, Summary);
    Cut(result.Error, Error);
    if (!result.Details) return result;

    const std::vector<CheckDetail>& details = **result.Details;
    const bool tooMany = details.size() > Details;
    std::vector<CheckDetail> kept(details.begin(), tooMany ? details.begin() + (Details - 1) : details.end());
    bool changed = tooMany;
    for (CheckDetail& detail : kept) {
        changed = Cut(detail.Name, DetailName) || changed;
        changed = Cut(detail.Value, DetailValue) || changed;
    }
    if (tooMany) {
        kept.push_back(CheckDetail{.Name = "\u2026",
                                   .Value = fmt::format("{} more details are not shown.", details.size() - kept.size())});
    }
    // An untouched list stays the probe's own, so the check keeps its identity.
    if (changed) result.Details = SharedList<CheckDetail>(std::move(kept));
    return result;
}

}  // namespace wrenhold::ondrel
