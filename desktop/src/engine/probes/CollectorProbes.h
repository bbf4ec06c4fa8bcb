#pragma once

#include "engine/probes/IOndrelProbe.h"

namespace wrenhold::ondrel {

// The probes of the kinds that the collector judges from what it hears, not from what the desktop
// can ask: each answers at once, without any traffic, with a check that says so.

// A heartbeat monitor: the collector waits for the job's calls on its schedule.
class HeartbeatProbe final : public IOndrelProbe {
public:
    [[nodiscard]] boost::asio::awaitable<ProbeResult> CheckAsync(const OndrelMonitor& monitor,
                                                                 std::chrono::system_clock::time_point nowUtc,
                                                                 core::CancelToken cancel) override;
};

// A host monitor: the collector hears its agent's report every minute.
class HostProbe final : public IOndrelProbe {
public:
    [[nodiscard]] boost::asio::awaitable<ProbeResult> CheckAsync(const OndrelMonitor& monitor,
                                                                 std::chrono::system_clock::time_point nowUtc,
                                                                 core::CancelToken cancel) override;
};

}  // namespace wrenhold::ondrel
