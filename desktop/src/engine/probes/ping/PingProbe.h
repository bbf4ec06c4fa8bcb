#pragma once

#include "engine/probes/IOndrelProbe.h"
#include "engine/probes/ping/IcmpStatus.h"

#include <string>

namespace wrenhold::ondrel {

// Checks that a host answers ICMP echo requests: sends the monitor's Count echoes one after another
// and reports how many were answered and their round trips. Up and degraded when only some were
// answered, down when none were, failed when this machine cannot send pings. Has no state, so one
// probe serves every check at once.
class PingProbe final : public IOndrelProbe {
public:
    [[nodiscard]] boost::asio::awaitable<ProbeResult> CheckAsync(const OndrelMonitor& monitor,
                                                                 std::chrono::system_clock::time_point nowUtc,
                                                                 core::CancelToken cancel) override;

    // The words for the status of the last echo when none was answered, such as "Each timed out.";
    // a status without words of its own reads "The reply was " and its name (or its number) and ".".
    [[nodiscard]] static std::string Words(IcmpStatus status);
};

}  // namespace wrenhold::ondrel
