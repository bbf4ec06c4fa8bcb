#pragma once

#include "engine/probes/ping/IcmpStatus.h"
#include "engine/project/ProbeResult.h"

#include <cstdint>
#include <vector>

namespace wrenhold::ondrel {

// The ping probe's result once its `count` echoes are done: `times` holds the round trips of the
// answered ones in whole milliseconds, `last` the status of the last echo. Up when any was answered,
// and then degraded when not all were, with the average as the response time; down otherwise, with
// the words for the last status.
[[nodiscard]] ProbeResult PingReport(std::int32_t count, const std::vector<std::int64_t>& times, IcmpStatus last);

}  // namespace wrenhold::ondrel
