#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wrenhold::ondrel::testing {

// A DNS server that takes questions and never answers, on the private network's resolver address.
class SilentDnsServer {
public:
    SilentDnsServer() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    SilentDnsServer(const SilentDnsServer&) = delete;
    SilentDnsServer& operator=(const SilentDnsServer&) = delete;
    ~SilentDnsServer() {
        if (fd_ >= 0) ::close(fd_);
    }

    [[nodiscard]] bool Bound() const noexcept { return bound_; }

private:
    int fd_;
    bool bound_ = false;
};

}  // namespace wrenhold::ondrel::testing
