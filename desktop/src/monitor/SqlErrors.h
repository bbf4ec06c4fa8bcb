#pragma once

#include "core/diagnostics/SecretScrubber.h"

#include <string>
#include <string_view>

namespace wrenhold::monitor {

// SQL Server's error texts made fit to show: the row values its duplicate-key, truncation and
// conversion errors quote are user data and are taken out.
struct SqlErrors {
    [[nodiscard]] static std::string WithoutValues(std::string_view text) {
        return core::diagnostics::SecretScrubber::WithoutSqlValues(text);
    }
};

}  // namespace wrenhold::monitor
