#pragma once

#include "engine/project/ProbeResult.h"

#include <cstddef>

namespace wrenhold::ondrel {

// The most text one check may carry, whatever its probe produced. Probes word what servers sent
// them, and a broken or hostile server can send a great deal; the check goes to the window, the
// history and the alerts, so every text is cut here, in one place, before the check is made.
// Lengths count UTF-16 units; a cut text ends in "…".
struct CheckTextBounds {
    CheckTextBounds() = delete;

    static constexpr std::size_t Summary = 2000;  // as much as the history keeps of a summary
    static constexpr std::size_t Error = 2000;    // as much as the history keeps of an error
    static constexpr std::size_t DetailName = 200;
    static constexpr std::size_t DetailValue = 2000;
    // Details kept, counting the last one, which says how many more were left out.
    static constexpr std::size_t Details = 200;

    // The result with its summary, error and each detail's name and value cut to their limits, and
    // its details cut to the first Details - 1 and a last one named "…" that counts the rest. A
    // result within every limit comes back as it was, its detail list the same list.
    [[nodiscard]] static ProbeResult Apply(ProbeResult result);
};

}  // namespace wrenhold::ondrel
