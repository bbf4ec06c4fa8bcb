#pragma once

#include "core/runtime/CancelToken.h"
#include "engine/probes/ping/IcmpEcho.h"
#include "engine/probes/ping/IcmpStatus.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/icmp.hpp>
#pragma GCC diagnostic pop

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace wrenhold::ondrel {

// How the sender reaches ICMP: a datagram socket, which the system lets the groups in
// net.ipv4.ping_group_range use and which sees only the answers to its own echoes, or a raw socket,
// which needs CAP_NET_RAW and sees every ICMP message of the machine.
enum class IcmpSocketKind { Datagram, Raw };

// What became of one echo: answered (with its round trip in whole milliseconds, cut), refused by an
// ICMP error or by the system's route, or timed out.
struct EchoOutcome {
    IcmpStatus Status = IcmpStatus::TimedOut;
    std::optional<std::int64_t> RoundTripMs{};

    friend bool operator==(const EchoOutcome&, const EchoOutcome&) = default;
};

// Sends echo requests to one address, one at a time, and matches what comes back to the echo
// waiting for it by identifier and sequence number; a reply counts only when it comes from that
// address. ICMP errors about an echo (unreachable, time to live ran out) are read from the socket's
// error queue, where the system files them with the offending echo; answers to earlier echoes that
// come late are passed over.
class IcmpSender {
public:
    // Opens the socket for the address's family: a datagram socket where the system allows it, else a
    // raw one. Throws PingException, saying what to change, when this machine allows neither.
    IcmpSender(const boost::asio::any_io_executor& executor, const boost::asio::ip::address& destination);

    [[nodiscard]] IcmpSocketKind Kind() const noexcept { return kind_; }

    // Sends the next echo and waits up to `wait` for its answer or for an error about it; zero still
    // sends it and takes only what has already arrived. Throws PingException when the system fails
    // the socket, and OperationCanceledException when the token is cancelled.
    [[nodiscard]] boost::asio::awaitable<EchoOutcome> EchoAsync(std::chrono::milliseconds wait,
                                                                core::CancelToken cancel);

private:
    struct ErrorReport {
        std::optional<wire::IcmpHeader> Echo;  // the echo the error is about, as it was sent
        IcmpStatus Status = IcmpStatus::IcmpError;
    };

    [[nodiscard]] std::optional<IcmpStatus> Send(const std::vector<std::uint8_t>& request);
    [[nodiscard]] std::optional<EchoOutcome> TakeArrived(std::chrono::steady_clock::time_point sent);
    [[nodiscard]] std::optional<ErrorReport> NextErrorReport();
    [[nodiscard]] bool IsCurrent(const wire::IcmpHeader& header, std::uint8_t type) const noexcept;

    bool ipv6_;
    IcmpSocketKind kind_ = IcmpSocketKind::Datagram;
    boost::asio::ip::icmp::socket socket_;
    boost::asio::ip::icmp::endpoint destination_;
    // Raw sockets see every echo of the machine, so each sender has its own identifier; on a
    // datagram socket the system replaces it with the socket's own.
    std::uint16_t identifier_;
    std::uint16_t sequence_ = 0;
};

}  // namespace wrenhold::ondrel
