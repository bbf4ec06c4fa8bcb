#include "engine/probes/ping/PingProbe.h"

#include "engine/probes/ping/EchoBudget.h"
#include "engine/probes/net/HostLookup.h"
#include "engine/probes/ping/IcmpSender.h"
#include "engine/probes/ping/PingException.h"
#include "engine/probes/ping/PingReport.h"
#include "engine/probes/url/UrlProbe.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>
#pragma GCC diagnostic pop

#include <stdexcept>
#include <string>
#include <vector>

namespace wrenhold::ondrel {

namespace {

using std::chrono::steady_clock;

// The name does not resolve: the host cannot be reached, which is the host's state, not this machine's.
ProbeResult NotPinged(const boost::system::error_code& error) {
    std::string message = error.message();
    std::string summary = "Could not be pinged. " + UrlProbe::Reason(message);
    return ProbeResult{.Up = false, .Summary = std::move(summary), .Error = std::move(message)};
}

ProbeResult CannotPing(const PingException& error) {
    return ProbeResult{.Up = false,
                       .Summary = std::string("A ping could not be sent from here. ") + error.what(),
                       .Error = error.what(),
                       .Failed = true};
}

}  // namespace

boost::asio::awaitable<ProbeResult> PingProbe::CheckAsync(const OndrelMonitor& monitor,
                                                          std::chrono::system_clock::time_point /*nowUtc*/,
                                                          core::CancelToken cancel) {
    if (monitor.Count < 1 || monitor.TimeoutSeconds < 1) {
        throw std::invalid_argument("A ping monitor needs a count and a time limit of at least 1.");
    }
    const EchoBudget budget(monitor.TimeoutSeconds, monitor.Count, steady_clock::now());

    boost::asio::ip::address address;
    try {
        address = co_await ResolveHostAsync(monitor.Address, cancel);
    } catch (const boost::system::system_error& error) {
        co_return NotPinged(error.code());
    }

    try {
        IcmpSender sender(co_await boost::asio::this_coro::executor, address);
        std::vector<std::int64_t> times;
        IcmpStatus last = IcmpStatus::TimedOut;
        for (std::int32_t left = monitor.Count; left > 0; --left) {
            const auto echo = co_await sender.EchoAsync(budget.NextWait(steady_clock::now(), left), cancel);
            last = echo.Status;
            if (echo.RoundTripMs) times.push_back(*echo.RoundTripMs);
        }
        co_return PingReport(monitor.Count, times, last);
    } catch (const PingException& error) {
        co_return CannotPing(error);
    }
}

std::string PingProbe::Words(IcmpStatus status) {
    switch (status) {
        case IcmpStatus::DestinationNetworkUnreachable: return "Its network is unreachable.";
        case IcmpStatus::DestinationHostUnreachable: return "The host is unreachable.";
        case IcmpStatus::TimedOut: return "Each timed out.";
        case IcmpStatus::TtlExpired: return "The time to live ran out on the way.";
        case IcmpStatus::DestinationUnreachable: return "The destination is unreachable.";
        default: break;
    }
    const auto name = IcmpStatusName(status);
    return "The reply was " + (name ? std::string(*name) : std::to_string(static_cast<std::int32_t>(status))) + ".";
}

}  // namespace wrenhold::ondrel
