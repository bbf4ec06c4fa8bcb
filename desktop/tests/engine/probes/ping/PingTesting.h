#pragma once

#include "core/runtime/CancelToken.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/ping/IcmpSender.h"
#include "engine/probes/ping/PingException.h"
#include "engine/probes/ping/PingProbe.h"
#include "engine/project/OndrelMonitor.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/this_coro.hpp>
#pragma GCC diagnostic pop

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace wrenhold::ondrel::testing {

inline OndrelMonitor PingMonitor(std::string address, std::int32_t count = 4, std::int32_t timeoutSeconds = 5) {
    return OndrelMonitor{.Name = "ping",
                         .Kind = OndrelKind::Ping,
                         .Address = std::move(address),
                         .TimeoutSeconds = timeoutSeconds,
                         .Count = count};
}

inline ProbeResult Check(core::Runtime& runtime, const OndrelMonitor& monitor, core::CancelToken cancel = {}) {
    PingProbe probe;
    return runtime.RunSync(probe.CheckAsync(monitor, std::chrono::system_clock::now(), std::move(cancel)));
}

// The kind of ICMP socket this process gets for the address, or the reason it gets none.
struct SocketChoice {
    std::optional<IcmpSocketKind> Kind;
    std::string Reason;
};

inline boost::asio::awaitable<SocketChoice> ChooseSocket(std::string address) {
    try {
        const IcmpSender sender(co_await boost::asio::this_coro::executor, boost::asio::ip::make_address(address));
        co_return SocketChoice{.Kind = sender.Kind(), .Reason = {}};
    } catch (const PingException& error) {
        co_return SocketChoice{.Kind = std::nullopt, .Reason = error.what()};
    }
}

}  // namespace wrenhold::ondrel::testing
