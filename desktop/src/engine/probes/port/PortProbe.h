#pragma once

#include "engine/probes/IOndrelProbe.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/ip/tcp.hpp>
#pragma GCC diagnostic pop

#include <chrono>
#include <cstddef>
#include <string>

namespace wrenhold::ondrel {

// Checks that a TCP port accepts connections and, when the monitor names an Expect text, that the
// service greets with a first line holding it. Keeps nothing between checks: each check owns its
// connection.
class PortProbe final : public IOndrelProbe {
public:
    // The greeting is read for at most this long and this many bytes, within the check's own limit.
    static constexpr std::chrono::seconds GreetingTime{5};
    static constexpr std::size_t GreetingBytes = 1024;

    [[nodiscard]] boost::asio::awaitable<ProbeResult> CheckAsync(const OndrelMonitor& monitor,
                                                                 std::chrono::system_clock::time_point nowUtc,
                                                                 core::CancelToken cancel) override;

    // The first line a service sends on an open connection: what arrives until a line feed, the
    // end of the stream, GreetingBytes bytes or GreetingTime, read as ASCII (other bytes become
    // "?"), cut at the line feed and trimmed; empty when nothing came. Throws
    // OperationCanceledException only when `cancel` is cancelled, and boost::system::system_error
    // when the connection fails while it is read.
    [[nodiscard]] static boost::asio::awaitable<std::string> GreetingAsync(boost::asio::ip::tcp::socket& connection,
                                                                           core::CancelToken cancel);
};

}  // namespace wrenhold::ondrel
