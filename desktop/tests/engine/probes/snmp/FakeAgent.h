#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace wrenhold::ondrel::testing {

// A scripted SNMP agent on a free UDP port of 127.0.0.1: every datagram it receives is kept and
// given to the script, whose datagrams (none, one or several) are sent back in order. For the
// client's rules that a real agent can not be made to break.
class FakeAgent {
public:
    using Datagram = std::vector<std::uint8_t>;
    using Script = std::function<std::vector<Datagram>(const Datagram& request)>;

    explicit FakeAgent(Script script);
    FakeAgent(const FakeAgent&) = delete;
    FakeAgent& operator=(const FakeAgent&) = delete;
    ~FakeAgent();

    [[nodiscard]] std::uint16_t Port() const noexcept { return port_; }
    [[nodiscard]] std::vector<Datagram> Requests() const;

private:
    void Serve();

    Script script_;
    int socket_ = -1;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Datagram> requests_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace wrenhold::ondrel::testing
