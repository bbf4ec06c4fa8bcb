#include "engine/probes/TcpTestServer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/buffer.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>
#pragma GCC diagnostic pop

#include <array>
#include <atomic>
#include <thread>

namespace wrenhold::ondrel::testing {

using boost::asio::awaitable;
using boost::asio::use_awaitable;
using boost::asio::ip::tcp;

// Declaration order matters for destruction: the I/O context goes first, with the coroutines it
// still holds, while the handler they use is still there.
struct TcpTestServer::State {
    explicit State(const tcp::endpoint& where) : Acceptor(Io, where) {}

    Handler Serve;
    std::atomic<int> Accepts{0};
    boost::asio::io_context Io;
    tcp::acceptor Acceptor;
    std::thread Thread;

    awaitable<void> ServeAsync(tcp::socket socket) {
        try {
            co_await Serve(socket);
        } catch (const boost::system::system_error&) {
            // the client went away
        }
    }

    awaitable<void> AcceptAsync() {
        for (;;) {
            tcp::socket socket = co_await Acceptor.async_accept(use_awaitable);
            ++Accepts;
            boost::asio::co_spawn(Io, ServeAsync(std::move(socket)), boost::asio::detached);
        }
    }
};

TcpTestServer::TcpTestServer(Handler handler)
    : TcpTestServer(std::move(handler), tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0)) {}

TcpTestServer::TcpTestServer(Handler handler, const tcp::endpoint& where) : state_(std::make_shared<State>(where)) {
    state_->Serve = std::move(handler);
    boost::asio::co_spawn(state_->Io, state_->AcceptAsync(), boost::asio::detached);
    state_->Thread = std::thread([state = state_.get()] { state->Io.run(); });
}

TcpTestServer::~TcpTestServer() {
    state_->Io.stop();
    state_->Thread.join();
}

std::uint16_t TcpTestServer::Port() const { return state_->Acceptor.local_endpoint().port(); }

int TcpTestServer::Accepts() const noexcept { return state_->Accepts; }

awaitable<void> WriteAsync(tcp::socket& socket, std::string_view bytes) {
    socket.set_option(tcp::no_delay(true));
    co_await boost::asio::async_write(socket, boost::asio::buffer(bytes), use_awaitable);
}

awaitable<void> SleepAsync(std::chrono::milliseconds delay) {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, delay);
    co_await timer.async_wait(use_awaitable);
}

awaitable<void> WaitForCloseAsync(tcp::socket& socket) {
    std::array<char, 1024> buffer{};
    for (;;) {
        (void)co_await socket.async_read_some(boost::asio::buffer(buffer), use_awaitable);
    }
}

std::uint16_t ClosedPort() {
    boost::asio::io_context io;
    const tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    return acceptor.local_endpoint().port();
}

}  // namespace wrenhold::ondrel::testing
