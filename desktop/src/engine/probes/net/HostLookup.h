#pragma once

#include "core/runtime/CancelToken.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#pragma GCC diagnostic pop

#include <cstdint>
#include <string>
#include <vector>

// The probes' one way to turn a host name into addresses. The system's resolver cannot be
// interrupted, and Asio's resolver ignores cancellation while it waits for it, so a look-up through
// either would hold a cancelled or timed-out check until the system gives up. Here a cancelled
// look-up ends the await at once with OperationCanceledException and leaves the resolver to finish
// on its own thread, its answer dropped.
namespace wrenhold::ondrel {

// Every endpoint of the host at the port, in the order the system prefers, for a TCP connect to try
// in turn: an IP address text as it is, a name by the system's resolver. Throws
// boost::system::system_error with the resolver's error when the name does not resolve.
[[nodiscard]] boost::asio::awaitable<std::vector<boost::asio::ip::tcp::endpoint>> ResolveEndpointsAsync(
    std::string host, std::uint16_t port, core::CancelToken cancel);

// The address the host stands for: the first that ResolveEndpointsAsync gives.
[[nodiscard]] boost::asio::awaitable<boost::asio::ip::address> ResolveHostAsync(std::string host,
                                                                               core::CancelToken cancel);

}  // namespace wrenhold::ondrel
