#pragma once

#include "core/diagnostics/ScrubRule.h"

#include <vector>

namespace wrenhold::core::diagnostics {

// The credential-masking steps of SecretScrubber, in the order they apply; compiled once, on first
// use, and shared by all threads.
//
// Every pattern runs in time linear in the text: each repetition is possessive or bounded, and a
// scan that fails never starts again from inside the stretch it has already read.
[[nodiscard]] const std::vector<ScrubRule>& SecretRules();

}  // namespace wrenhold::core::diagnostics
