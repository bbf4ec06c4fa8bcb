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

std::string Failure(const char* what) { return std::string(what) + ": " + std::system_category().message(errno); }

}  // namespace

EchoForger::EchoForger(const std::string& target) {
    in_addr address{};
    if (::inet_pton(AF_INET, target.c_str(), &address) != 1) {
        problem_ = "not an IPv4 address: " + target;
        return;
    }
    target_ = address.s_addr;
    // A packet socket on the loopback device sees the requests on their way out.
    capture_ = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP));
    if (capture_ < 0) {
        problem_ = Failure("the packet socket could not be opened");
        return;
    }
    sockaddr_ll device{};
    device.sll_family = AF_PACKET;
    device.sll_protocol = htons(ETH_P_IP);
    device.sll_ifindex = static_cast<int>(::if_nametoindex("lo"));
    if (::bind(capture_, reinterpret_cast<const sockaddr*>(&device), sizeof device) != 0) {
        problem_ = Failure("the packet socket could not watch the loopback device");
        return;
    }
    sender_ = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (sender_ < 0) {
        problem_ = Failure("the raw socket could not be opened");
        return;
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
    if (size < 20) return;
    const std::size_t headerLength = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
    std::uint32_t destination = 0;
    std::memcpy(&destination, packet + 16, sizeof destination);
    if (packet[9] != IcmpProtocol || destination != target_ || size < headerLength + 8) return;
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

}  // namespace wrenhold::ondrel::testing
