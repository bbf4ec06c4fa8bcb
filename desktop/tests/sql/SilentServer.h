#pragma once

#include "core/io/FileDescriptor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <stdexcept>

namespace wrenhold::testing {

// A TCP port on 127.0.0.1 that takes connections (the kernel completes them in its backlog) and never
// answers, like a server that hangs during sign-in. Closing it resets those connections.
class SilentServer {
public:
    SilentServer() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        if (socket_.Get() < 0 || ::bind(socket_.Get(), generic, length) != 0 || ::listen(socket_.Get(), 8) != 0 ||
            ::getsockname(socket_.Get(), generic, &length) != 0) {
            throw std::runtime_error("Could not listen on 127.0.0.1.");
        }
        port_ = ntohs(address.sin_port);
    }

    [[nodiscard]] std::uint16_t Port() const noexcept { return port_; }

private:
    core::FileDescriptor socket_;
    std::uint16_t port_ = 0;
};

}  // namespace wrenhold::testing
