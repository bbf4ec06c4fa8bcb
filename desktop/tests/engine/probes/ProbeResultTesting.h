#pragma once

#include "engine/project/ProbeResult.h"

#include <vector>

namespace wrenhold::ondrel::testing {

// The result's details in their order; none when it has no details.
inline std::vector<CheckDetail> DetailsOf(const ProbeResult& result) {
    return result.Details ? result.Details->Items() : std::vector<CheckDetail>{};
}

}  // namespace wrenhold::ondrel::testing
