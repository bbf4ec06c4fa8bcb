#include "EchoForger.h"

#include "engine/probes/ping/IcmpEcho.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <span>
#include <system_error>
#include <vector>

namespace wrenhold::ondrel::testing {

namespace {

constexpr std::uint8_t IcmpProtocol = 1;
constexpr std::uint8_t Icmpv6Protocol = 58;

std::string Failure(const char* what) { return std::string(what) + ": " + std::system_category().message(errno); }

}  // namespace

EchoForger::EchoForger(const std::string& target) {
    ipv6_ = target.find(':') != std::string::npos;
    if (::inet_pton(ipv6_ ? AF_INET6 : AF_INET, target.c_str(), target_.data()) != 1) {
        problem_ = "not an IP address: " + target;
        return;
    }
    // A packet socket on the loopback device sees the requests on their way out.
    const std::uint16_t protocol = htons(ipv6_ ? ETH_P_IPV6 : ETH_P_IP);
    capture_ = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, protocol);
    if (capture_ < 0) {
        problem_ = Failure("the packet socket could not be opened");
        return;
    }
    sockaddr_ll device{};
    device.sll_family = AF_PACKET;
    device.sll_protocol = protocol;
    device.sll_ifindex = static_cast<int>(::if_nametoindex("lo"));
    if (::bind(capture_, reinterpret_cast<const sockaddr*>(&device), sizeof device) != 0) {
        problem_ = Failure("the packet socket could not watch the loopback device");
        return;
    }
    sender_ = ipv6_ ? ::socket(AF_INET6, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMPV6)
                    : ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (sender_ < 0) {
        problem_ = Failure("the raw socket could not be opened");
        return;
    }
    if (ipv6_) {
        // Left to itself the system would answer from the address the request came from.
        sockaddr_in6 from{};
        from.sin6_family = AF_INET6;
        from.sin6_addr = in6addr_loopback;
        if (::bind(sender_, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
            problem_ = Failure("the raw socket could not take the address ::1");
            return;
        }
    }
    thread_ = std::jthread([this](const std::stop_token& stop) { Run(stop); });
}

EchoForger::~EchoForger() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    if (capture_ >= 0) ::close(capture_);
    if (sender_ >= 0) ::close(sender_);
}

void EchoForger::Run(const std::stop_token& stop) const {
    std::array<unsigned char, 2048> packet{};
    while (!stop.stop_requested()) {
        pollfd watched{.fd = capture_, .events = POLLIN, .revents = 0};
        if (::poll(&watched, 1, 50) <= 0) continue;
        const ssize_t size = ::recv(capture_, packet.data(), packet.size(), MSG_DONTWAIT);
        if (size > 0) Answer(packet.data(), static_cast<std::size_t>(size));
    }
}

void EchoForger::Answer(const unsigned char* packet, std::size_t size) const {
    if (ipv6_) {
        AnswerV6(packet, size);
    } else {
        AnswerV4(packet, size);
    }
}

void EchoForger::AnswerV4(const unsigned char* packet, std::size_t size) const {
    if (size < 20) return;
    const std::size_t headerLength = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
    if (packet[9] != IcmpProtocol || std::memcmp(packet + 16, target_.data(), 4) != 0 || size < headerLength + 8) {
        return;
    }
    const unsigned char* request = packet + headerLength;
    if (request[0] != wire::EchoRequestV4) return;

    // The request turned into a reply: the type changes and the checksum is made again.
    std::vector<std::uint8_t> reply(request, packet + size);
    reply[0] = wire::EchoReplyV4;
    reply[2] = 0;
    reply[3] = 0;
    const std::uint16_t checksum = wire::InternetChecksum(reply);
    reply[2] = static_cast<std::uint8_t>(checksum >> 8);
    reply[3] = static_cast<std::uint8_t>(checksum & 0xFF);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    // The requests leave without a source address of their own; the sender is on this machine.
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::sendto(sender_, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0) {
        ++forged_;
    }
}

void EchoForger::AnswerV6(const unsigned char* packet, std::size_t size) const {
    // The fixed IPv6 header; the pings carry no extension headers.
    constexpr std::size_t HeaderLength = 40;
    if (size < HeaderLength + 8 || packet[6] != Icmpv6Protocol ||
        std::memcmp(packet + 24, target_.data(), target_.size()) != 0) {
        return;
    }
    const unsigned char* request = packet + HeaderLength;
    if (request[0] != wire::EchoRequestV6) return;

    // The system fills in an ICMPv6 checksum, which covers the addresses.
    std::vector<std::uint8_t> reply(request, packet + size);
    reply[0] = wire::EchoReplyV6;
    reply[2] = 0;
    reply[3] = 0;

    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    std::memcpy(&to.sin6_addr, packet + 8, sizeof to.sin6_addr);
    if (::sendto(sender_, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0) {
        ++forged_;
    }
}

}  // namespace wrenhold::ondrel::testing
