#pragma once

#include "core/runtime/CancelToken.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/address.hpp>
#pragma GCC diagnostic pop

#include <string>

namespace wrenhold::ondrel {

// The address a host name or an IP address text stands for: an address as it is, a name by the
// system's resolver, taking the first address it gives (the one the system prefers). Throws
// boost::system::system_error with the resolver's error when the name does not resolve.
//
// The system's resolver cannot be interrupted, so a cancelled look-up ends the await at once with
// OperationCanceledException and leaves the resolver to finish on its own thread, its answer dropped.
[[nodiscard]] boost::asio::awaitable<boost::asio::ip::address> ResolveHostAsync(std::string host,
                                                                               core::CancelToken cancel);

}  // namespace wrenhold::ondrel
