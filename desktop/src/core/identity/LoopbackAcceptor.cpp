#include "core/identity/LoopbackAcceptor.h"

#include "core/io/FileDescriptor.h"
#include "core/runtime/Async.h"
#include "core/runtime/WithCancel.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>
#pragma GCC diagnostic pop

#include <sys/socket.h>

#include <cerrno>
#include <chrono>

namespace wrenhold::core::identity {

using boost::asio::ip::tcp;

namespace {

// How many ports are tried before listening gives up; one is almost always enough.
constexpr int PortTries = 20;

// How long taking connections rests when descriptors run out, so that it does not spin until some
// are closed.
constexpr std::chrono::milliseconds OutOfDescriptorsPause{100};

boost::system::error_code LastError() {
    return {errno, boost::system::system_category()};
}

// Listens on the endpoint with a socket opened close-on-exec and non-blocking. No address reuse: the
// port must be ours alone on that address.
boost::system::error_code Listen(tcp::acceptor& acceptor, const tcp::endpoint& endpoint) {
    FileDescriptor socket(::socket(endpoint.protocol().family(), SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    if (socket.Get() < 0) return LastError();
    boost::system::error_code error;
    acceptor.assign(endpoint.protocol(), socket.Get(), error);
    if (error) return error;
    (void)socket.Release();
    acceptor.non_blocking(true, error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(tcp::acceptor::max_listen_connections, error);
    return error;
}

// The ::1 side cannot be had at all: the computer has no IPv6, or no IPv6 loopback address.
bool NoIpv6Loopback(const boost::system::error_code& error) {
    return error == boost::asio::error::address_family_not_supported ||
           error == boost::system::errc::address_not_available;
}

// What a failed accept means for the listener.
enum class AcceptFailure { WaitForNext, TryAgain, PauseThenTryAgain, Fatal };

AcceptFailure Classify(int error) noexcept {
    switch (error) {
        case EAGAIN:  // nothing waiting (EWOULDBLOCK is the same)
            return AcceptFailure::WaitForNext;
        // A connection that failed before it was taken; Linux also hands over the network errors of
        // such a connection.
        case EINTR:
        case ECONNABORTED:
        case EPERM:
        case EPROTO:
        case ENETDOWN:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case ENONET:
        case EHOSTUNREACH:
        case EOPNOTSUPP:
        case ENETUNREACH:
            return AcceptFailure::TryAgain;
        // Out of descriptors or memory, in this process or the system; some are freed soon.
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            return AcceptFailure::PauseThenTryAgain;
        default:
            return AcceptFailure::Fatal;
    }
}

}  // namespace

std::vector<tcp::acceptor> ListenOnLoopback(const boost::asio::any_io_executor& executor, std::uint16_t firstPort) {
    boost::system::error_code error;
    for (int attempt = 0; attempt < PortTries; ++attempt) {
        tcp::acceptor ipv4(executor);
        error = Listen(ipv4, {boost::asio::ip::address_v4::loopback(), attempt == 0 ? firstPort : std::uint16_t{0}});
        if (error == boost::asio::error::address_in_use) continue;
        if (error) break;
        tcp::acceptor ipv6(executor);
        error = Listen(ipv6, {boost::asio::ip::address_v6::loopback(), ipv4.local_endpoint().port()});
        if (error == boost::asio::error::address_in_use) continue;
        if (error && !NoIpv6Loopback(error)) break;
        std::vector<tcp::acceptor> acceptors;
        acceptors.push_back(std::move(ipv4));
        if (!error) acceptors.push_back(std::move(ipv6));
        return acceptors;
    }
    throw boost::system::system_error(error, "Could not listen on this computer's loopback addresses");
}

boost::asio::awaitable<tcp::socket> AcceptConnectionAsync(tcp::acceptor& acceptor, CancelToken token) {
    const tcp protocol = acceptor.local_endpoint().protocol();
    for (;;) {
        token.ThrowIfCancellationRequested();
        FileDescriptor accepted(::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC));
        if (accepted.Get() >= 0) {
            tcp::socket socket(acceptor.get_executor());
            boost::system::error_code error;
            socket.assign(protocol, accepted.Get(), error);
            if (error) continue;  // that connection is closed; the next one may fare better
            (void)accepted.Release();
            co_return socket;
        }
        const int error = errno;
        switch (Classify(error)) {
            case AcceptFailure::WaitForNext:
                co_await acceptor.async_wait(tcp::acceptor::wait_read, WithCancel(token));
                break;
            case AcceptFailure::TryAgain:
                break;
            case AcceptFailure::PauseThenTryAgain:
                co_await DelayAsync(OutOfDescriptorsPause, token);
                break;
            case AcceptFailure::Fatal:
                throw boost::system::system_error(error, boost::system::system_category(),
                                                  "Could not take a connection");
        }
    }
}

}  // namespace wrenhold::core::identity
