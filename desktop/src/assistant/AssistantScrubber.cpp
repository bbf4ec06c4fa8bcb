#include "assistant/AssistantScrubber.h"

#include "core/diagnostics/ScrubRule.h"
#include "core/diagnostics/SecretScrubber.h"

#include <vector>

namespace wrenhold::assistant {
namespace {

using core::diagnostics::ScrubRule;

const std::vector<ScrubRule>& HeartbeatRules() {
    // The token is every letter, digit, "_" and "-" after the path's "/heartbeat/" (any case, as a
    // person may write it); a token already shown as "<token>" does not match again.
    static const std::vector<ScrubRule> rules{
        ScrubRule{text::Regex(R"((?<=/heartbeat/)[A-Za-z0-9_-]++)", text::RegexOptions::IgnoreCase),
                  core::diagnostics::Replacement("<token>")}};
    return rules;
}

}  // namespace

std::string AssistantScrubber::Scrub(std::string_view text) {
    if (text.empty()) return {};
    return core::diagnostics::ApplyOrHide(HeartbeatRules(), core::diagnostics::SecretScrubber::Scrub(text));
}

}  // namespace wrenhold::assistant
