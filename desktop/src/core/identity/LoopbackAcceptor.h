#pragma once

#include "core/runtime/CancelToken.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#pragma GCC diagnostic pop

#include <cstdint>
#include <vector>

// Listening sockets of our own on this computer's loopback addresses. Every socket is close-on-exec
// from the moment it exists (Asio opens and accepts sockets without it), so that no program we start
// inherits one.
namespace wrenhold::core::identity {

// Listens on one port of 127.0.0.1 and, where the computer has IPv6 loopback, the same port of ::1,
// so that a client that reads "localhost" as either address reaches us and no other program can hold
// the other address on that port. `firstPort` is tried first; 0, and every later try, takes a port
// the system picks. A port that another socket holds on either address is given up for another.
// Throws boost::system::system_error when no port can be had on both addresses.
[[nodiscard]] std::vector<boost::asio::ip::tcp::acceptor> ListenOnLoopback(const boost::asio::any_io_executor& executor,
                                                                         std::uint16_t firstPort = 0);

// The next connection on a listening socket from ListenOnLoopback, on the socket's executor. A
// connection that broke before it was taken is passed over, and when this process or the system runs
// out of descriptors it tries again after a short pause, so only the token
// (OperationCanceledException) or a fault of the listening socket itself
// (boost::system::system_error) ends the wait.
[[nodiscard]] boost::asio::awaitable<boost::asio::ip::tcp::socket> AcceptConnectionAsync(
    boost::asio::ip::tcp::acceptor& acceptor, CancelToken token);

}  // namespace wrenhold::core::identity
