#include "engine/probes/CollectorProbes.h"

namespace wrenhold::ondrel {

boost::asio::awaitable<ProbeResult> HeartbeatProbe::CheckAsync(const OndrelMonitor& monitor,
                                                               std::chrono::system_clock::time_point /*nowUtc*/,
                                                               core::CancelToken /*cancel*/) {
    // The project reader gives every heartbeat monitor a schedule.
    const std::string words = monitor.Schedule ? monitor.Schedule->Words : monitor.Address;
    co_return ProbeResult{
        .Up = true,
        .Summary = "Waits for a call " + words + ". The collector judges it from the calls it hears.",
    };
}

boost::asio::awaitable<ProbeResult> HostProbe::CheckAsync(const OndrelMonitor& /*monitor*/,
                                                          std::chrono::system_clock::time_point /*nowUtc*/,
                                                          core::CancelToken /*cancel*/) {
    co_return ProbeResult{
        .Up = true,
        .Summary = "Waits for its agent's report every minute. The collector judges it from the reports it hears.",
    };
}

}  // namespace wrenhold::ondrel
