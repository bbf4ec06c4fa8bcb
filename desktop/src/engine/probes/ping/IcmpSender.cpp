#include "engine/probes/ping/IcmpSender.h"

#include "core/io/FileDescriptor.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/WithCancel.h"
#include "core/text/Text.h"
#include "engine/probes/ping/PingException.h"

#include <fmt/format.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace wrenhold::ondrel {

namespace {

using boost::asio::ip::icmp;
using std::chrono::steady_clock;

std::string SystemMessage(int error) { return std::system_category().message(error); }

bool NotAllowed(int error) noexcept { return error == EACCES || error == EPERM; }

// The errors the system gives a socket's next read when an ICMP error about one of its messages
// came in; the error itself waits in the error queue.
bool IsIcmpErrorNumber(int error) noexcept {
    switch (error) {
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ENOPROTOOPT:
        case ECONNREFUSED:
        case EMSGSIZE:
        case EOPNOTSUPP:
        case EHOSTDOWN:
        case ENONET:
        case EACCES:
        case EPROTO: return true;
        default: return false;
    }
}

std::string NotAllowedMessage() {
    std::error_code unknown;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", unknown);
    const std::string where = unknown ? "the program's path" : text::ShellWord(program.string());
    return fmt::format(
        "This computer does not let the program send pings. Allow them for every group with "
        "sysctl -w net.ipv4.ping_group_range=\"0 2147483647\", or give the program the right to open raw "
        "sockets with setcap cap_net_raw+ep {}.",
        where);
}

core::FileDescriptor OpenSocket(int family, int type, int protocol) {
    return core::FileDescriptor(::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol));
}

std::uint16_t NewIdentifier() noexcept {
    static std::atomic<std::uint16_t> next{static_cast<std::uint16_t>(::getpid())};
    return next.fetch_add(1, std::memory_order_relaxed);
}

IcmpStatus StatusOf(const sock_extended_err& error) noexcept {
    switch (error.ee_origin) {
        case SO_EE_ORIGIN_ICMP: return IcmpV4ErrorStatus(error.ee_type, error.ee_code);
        case SO_EE_ORIGIN_ICMP6: return IcmpV6ErrorStatus(error.ee_type, error.ee_code);
        case SO_EE_ORIGIN_LOCAL:
            return SendErrorStatus(static_cast<int>(error.ee_errno)).value_or(IcmpStatus::IcmpError);
        default: return IcmpStatus::IcmpError;
    }
}

// Whether a received message's source is the address, whatever its IPv6 scope.
bool SameAddress(const sockaddr_storage& source, const boost::asio::ip::address& address) noexcept {
    if (address.is_v6()) {
        if (source.ss_family != AF_INET6) return false;
        const auto expected = address.to_v6().to_bytes();
        return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(source).sin6_addr, expected.data(),
                           expected.size()) == 0;
    }
    if (source.ss_family != AF_INET) return false;
    const auto expected = address.to_v4().to_bytes();
    return std::memcmp(&reinterpret_cast<const sockaddr_in&>(source).sin_addr, expected.data(), expected.size()) == 0;
}

}  // namespace

IcmpSender::IcmpSender(const boost::asio::any_io_executor& executor, const boost::asio::ip::address& destination)
    : ipv6_(destination.is_v6()), socket_(executor), destination_(destination, 0), identifier_(NewIdentifier()) {
    const int family = ipv6_ ? AF_INET6 : AF_INET;
    const int protocol = ipv6_ ? int{IPPROTO_ICMPV6} : int{IPPROTO_ICMP};
    auto socket = OpenSocket(family, SOCK_DGRAM, protocol);
    if (socket.Get() < 0) {
        // Not allowed for this process's group, or a system without datagram ICMP sockets.
        kind_ = IcmpSocketKind::Raw;
        socket = OpenSocket(family, SOCK_RAW, protocol);
    }
    if (socket.Get() < 0) {
        const int error = errno;
        if (NotAllowed(error)) throw PingException(NotAllowedMessage());
        throw PingException("The ICMP socket could not be opened: " + SystemMessage(error) + ".");
    }
    const int on = 1;
    if (::setsockopt(socket.Get(), ipv6_ ? SOL_IPV6 : SOL_IP, ipv6_ ? IPV6_RECVERR : IP_RECVERR, &on, sizeof on) != 0) {
        throw PingException("The ICMP socket would not report errors: " + SystemMessage(errno) + ".");
    }
    boost::system::error_code error;
    socket_.assign(ipv6_ ? icmp::v6() : icmp::v4(), socket.Get(), error);
    if (error) throw PingException("The ICMP socket could not be watched: " + error.message() + ".");
    (void)socket.Release();
}

boost::asio::awaitable<EchoOutcome> IcmpSender::EchoAsync(std::chrono::milliseconds wait, core::CancelToken cancel) {
    cancel.ThrowIfCancellationRequested();
    const auto request = wire::EchoRequest(ipv6_, identifier_, ++sequence_);
    const auto sent = steady_clock::now();
    if (const auto refused = Send(request)) co_return EchoOutcome{.Status = *refused};

    // The echo's own time limit, told apart from the caller's cancellation as CancelToken.h shows.
    core::CancelSource echoLimit{cancel};
    echoLimit.CancelAfter(wait);
    for (;;) {
        if (auto outcome = TakeArrived(sent)) co_return *outcome;
        try {
            co_await socket_.async_wait(icmp::socket::wait_read, core::WithCancel(echoLimit.Token()));
        } catch (const core::OperationCanceledException&) {
            if (cancel.IsCancellationRequested()) throw;
        }
        if (echoLimit.IsCancellationRequested()) {
            // Whatever came in with the time limit still counts.
            co_return TakeArrived(sent).value_or(EchoOutcome{});
        }
    }
}

std::optional<IcmpStatus> IcmpSender::Send(const std::vector<std::uint8_t>& request) {
    for (;;) {
        if (::sendto(socket_.native_handle(), request.data(), request.size(), MSG_DONTWAIT, destination_.data(),
                     static_cast<socklen_t>(destination_.size())) >= 0) {
            return std::nullopt;
        }
        const int error = errno;
        if (error == EINTR) continue;
        if (auto status = SendErrorStatus(error)) return status;
        throw PingException(fmt::format("The echo to {} could not be sent: {}.", destination_.address().to_string(),
                                        SystemMessage(error)));
    }
}

std::optional<EchoOutcome> IcmpSender::TakeArrived(steady_clock::time_point sent) {
    const std::uint8_t requestType = ipv6_ ? wire::EchoRequestV6 : wire::EchoRequestV4;
    const std::uint8_t replyType = ipv6_ ? wire::EchoReplyV6 : wire::EchoReplyV4;
    std::array<std::uint8_t, 1024> buffer{};
    for (;;) {
        while (const auto report = NextErrorReport()) {
            if (report->Echo && IsCurrent(*report->Echo, requestType)) return EchoOutcome{.Status = report->Status};
        }
        sockaddr_storage source{};
        socklen_t sourceLength = sizeof source;
        const auto received = ::recvfrom(socket_.native_handle(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&source), &sourceLength);
        if (received < 0) {
            const int error = errno;
            if (error == EAGAIN || error == EWOULDBLOCK) return std::nullopt;
            if (error == EINTR || IsIcmpErrorNumber(error)) continue;
            throw PingException("An answer to a ping could not be read: " + SystemMessage(error) + ".");
        }
        std::optional<std::span<const std::uint8_t>> message =
            std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(received));
        // Raw IPv4 sockets receive the IP header too, and see the machine's own requests on loopback.
        if (!ipv6_ && kind_ == IcmpSocketKind::Raw) message = wire::SkipIpv4Header(*message);
        const auto header = message ? wire::ReadHeader(*message) : std::nullopt;
        // Any host can send a reply with the echo's identifier and sequence number; only the
        // destination's own answers the echo.
        if (header && IsCurrent(*header, replyType) && SameAddress(source, destination_.address())) {
            const auto roundTrip = std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - sent);
            return EchoOutcome{.Status = IcmpStatus::Success, .RoundTripMs = roundTrip.count()};
        }
    }
}

std::optional<IcmpSender::ErrorReport> IcmpSender::NextErrorReport() {
    std::array<std::uint8_t, 256> data{};
    alignas(cmsghdr) std::array<char, 512> control{};
    iovec part{.iov_base = data.data(), .iov_len = data.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    ssize_t received = -1;
    for (;;) {
        received = ::recvmsg(socket_.native_handle(), &message, MSG_ERRQUEUE | MSG_DONTWAIT);
        if (received >= 0) break;
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK) return std::nullopt;
        if (error != EINTR) throw PingException("The ICMP socket's errors could not be read: " + SystemMessage(error) + ".");
    }
    ErrorReport report;
    // The system files the offending message from its ICMP header on.
    report.Echo = wire::ReadHeader(std::span<const std::uint8_t>(data.data(), static_cast<std::size_t>(received)));
    for (cmsghdr* entry = CMSG_FIRSTHDR(&message); entry != nullptr; entry = CMSG_NXTHDR(&message, entry)) {
        const bool isError = (entry->cmsg_level == SOL_IP && entry->cmsg_type == IP_RECVERR) ||
                             (entry->cmsg_level == SOL_IPV6 && entry->cmsg_type == IPV6_RECVERR);
        if (isError && entry->cmsg_len >= CMSG_LEN(sizeof(sock_extended_err))) {
            sock_extended_err error{};
            std::memcpy(&error, CMSG_DATA(entry), sizeof error);
            report.Status = StatusOf(error);
        }
    }
    return report;
}

bool IcmpSender::IsCurrent(const wire::IcmpHeader& header, std::uint8_t type) const noexcept {
    return header.Type == type && header.Sequence == sequence_ &&
           (kind_ == IcmpSocketKind::Datagram || header.Identifier == identifier_);
}

}  // namespace wrenhold::ondrel
