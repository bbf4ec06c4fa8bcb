#pragma once

#include "engine/project/OndrelMonitor.h"

#include <cstdint>

namespace wrenhold::ondrel {

// The monitor's port as a TCP port. Throws OndrelException, which the prober reports as a failed
// check, for a port outside 1 to 65535, before anything is sent.
[[nodiscard]] std::uint16_t TcpPort(const OndrelMonitor& monitor);

}  // namespace wrenhold::ondrel
