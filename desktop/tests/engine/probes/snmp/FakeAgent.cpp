#include "engine/probes/snmp/FakeAgent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>

namespace wrenhold::ondrel::testing {

FakeAgent::FakeAgent(Script script) : script_(std::move(script)) {
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const timeval wait{0, 20'000};  // how often the loop looks whether it should stop
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0) {
        if (socket_ >= 0) ::close(socket_);
        throw std::runtime_error("The fake SNMP agent could not open its socket.");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

FakeAgent::~FakeAgent() {
    stop_ = true;
    thread_.join();
    ::close(socket_);
}

std::vector<FakeAgent::Datagram> FakeAgent::Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void FakeAgent::Serve() {
    Datagram buffer(65535);
    while (!stop_) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const auto size = ::recvfrom(socket_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (size < 0) {
            continue;
        }
        const Datagram request(buffer.begin(), buffer.begin() + size);
        {
            const std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        for (const auto& answer : script_(request)) {
            (void)::sendto(socket_, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&from), length);
        }
    }
}

}  // namespace wrenhold::ondrel::testing
