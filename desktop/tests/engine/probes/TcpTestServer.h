#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#pragma GCC diagnostic pop

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace wrenhold::ondrel::testing {

// A TCP server on 127.0.0.1 (or another loopback endpoint) inside the test process, on a thread of
// its own, that hands each connection it accepts to the handler. The connection is closed when the
// handler returns; a handler that fails because the client went away simply ends.
class TcpTestServer {
public:
    using Handler = std::function<boost::asio::awaitable<void>(boost::asio::ip::tcp::socket&)>;

    explicit TcpTestServer(Handler handler);
    // Listens at `where`, such as 127.0.0.2 at the port of a server on 127.0.0.1: two servers of
    // one name, each at its own address.
    TcpTestServer(Handler handler, const boost::asio::ip::tcp::endpoint& where);
    TcpTestServer(const TcpTestServer&) = delete;
    TcpTestServer& operator=(const TcpTestServer&) = delete;
    ~TcpTestServer();

    [[nodiscard]] std::uint16_t Port() const;
    [[nodiscard]] int Accepts() const noexcept;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Writes all the bytes, with no delay for coalescing, so that separate writes leave as separate
// packets.
[[nodiscard]] boost::asio::awaitable<void> WriteAsync(boost::asio::ip::tcp::socket& socket, std::string_view bytes);
[[nodiscard]] boost::asio::awaitable<void> SleepAsync(std::chrono::milliseconds delay);
// Reads and drops what the client sends until it ends the connection.
[[nodiscard]] boost::asio::awaitable<void> WaitForCloseAsync(boost::asio::ip::tcp::socket& socket);

// A loopback port that nothing listens on: bound for a moment to learn a free one, then released.
[[nodiscard]] std::uint16_t ClosedPort();

}  // namespace wrenhold::ondrel::testing
