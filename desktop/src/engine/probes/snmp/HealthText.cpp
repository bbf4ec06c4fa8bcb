#include "engine/probes/snmp/HealthText.h"

#include <algorithm>
#include <limits>

#include "core/math/Rounding.h"
#include "monitor/HealthRules.h"

namespace wrenhold::ondrel {

std::string HealthText::Seconds(std::chrono::milliseconds timeout, std::int32_t attempts) {
    const double seconds = std::chrono::duration<double>(timeout).count() * attempts;
    const double whole = std::min(core::RoundHalfToEven(seconds), double{std::numeric_limits<std::int32_t>::max()});
    return monitor::HealthRules::Plural(static_cast<std::int32_t>(whole), "second");
}

}  // namespace wrenhold::ondrel
