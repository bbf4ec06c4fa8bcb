#pragma once

#include "core/diagnostics/ScrubRule.h"

#include <vector>

namespace wrenhold::core::diagnostics {

// The credential-masking steps of SecretScrubber, in the order they apply; compiled once, on first
// use, and shared by all threads.
//
// Every pattern takes time in proportion to the text: a repetition never gives back characters to
// try them again (it is possessive, bounded, or stops where what follows it must begin), and a scan
// that fails is not started again from inside the stretch it has read.
[[nodiscard]] const std::vector<ScrubRule>& SecretRules();

}  // namespace wrenhold::core::diagnostics
