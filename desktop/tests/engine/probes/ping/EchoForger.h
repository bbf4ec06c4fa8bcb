#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace wrenhold::ondrel::testing {

// A host on the path that forges answers: every echo request that goes through the loopback device
// to the target gets an echo reply with the request's identifier, sequence number and payload, sent
// from a loopback address (127.0.0.1 or ::1) instead of from the target. Takes an IPv4 or an IPv6
// target. Needs the right to open packet and raw sockets (the private ping network gives it).
class EchoForger {
public:
    explicit EchoForger(const std::string& target);
    EchoForger(const EchoForger&) = delete;
    EchoForger& operator=(const EchoForger&) = delete;
    ~EchoForger();

    // Why the forger could not start, or empty when it listens.
    [[nodiscard]] const std::string& Problem() const noexcept { return problem_; }
    // How many replies it has forged.
    [[nodiscard]] int Forged() const noexcept { return forged_.load(); }

private:
    void Run(const std::stop_token& stop) const;
    void Answer(const unsigned char* packet, std::size_t size) const;
    void AnswerV4(const unsigned char* packet, std::size_t size) const;
    void AnswerV6(const unsigned char* packet, std::size_t size) const;

    bool ipv6_ = false;
    int capture_ = -1;
    int sender_ = -1;
    std::array<unsigned char, 16> target_{};  // the address's bytes, in network order
    std::string problem_;
    mutable std::atomic<int> forged_{0};
    std::jthread thread_;
};

}  // namespace wrenhold::ondrel::testing
