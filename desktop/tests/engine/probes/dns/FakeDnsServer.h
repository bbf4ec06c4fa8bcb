#pragma once

#include "engine/probes/TcpTestServer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wrenhold::ondrel::testing {

using DnsBytes = std::vector<std::uint8_t>;

// A DNS resolver inside the test process on 127.0.0.1, UDP and TCP on the same port, each on a
// thread of its own, that answers as it is told and keeps the questions it was asked.
class FakeDnsServer {
public:
    // The datagrams to send, in order, for a question that came over UDP.
    using UdpScript = std::function<std::vector<DnsBytes>(const DnsBytes& query)>;
    // The message to send over TCP (the length prefix is added) for a question that came over TCP.
    // Empty: the fake closes the connection without answering.
    using TcpScript = std::function<DnsBytes(const DnsBytes& query)>;

    explicit FakeDnsServer(UdpScript udp, TcpScript tcp = {});
    FakeDnsServer(const FakeDnsServer&) = delete;
    FakeDnsServer& operator=(const FakeDnsServer&) = delete;
    ~FakeDnsServer();

    // The resolver's text for a monitor or a question: "127.0.0.1:" and the port.
    [[nodiscard]] std::string Resolver() const;
    [[nodiscard]] std::vector<DnsBytes> UdpQuestions() const;
    [[nodiscard]] std::vector<DnsBytes> TcpQuestions() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::unique_ptr<TcpTestServer> tcp_;
};

// A reply to `query` that repeats its id and question, with the flags (QR and RD and RA and the
// response code; 0x8180 is a plain answer, 0x8380 a truncated one) and one answer record per entry
// of `records`, each owned by the question's name.
struct FakeRecord {
    std::uint16_t Type = 1;
    std::uint32_t Ttl = 300;
    DnsBytes Data;
};
[[nodiscard]] DnsBytes ReplyTo(const DnsBytes& query, const std::vector<FakeRecord>& records,
                               std::uint16_t flags = 0x8180);

// The same message with another id.
[[nodiscard]] DnsBytes WithId(DnsBytes message, std::uint16_t id);

// A loopback UDP port that nothing listens on: bound for a moment to learn a free one, then released.
[[nodiscard]] std::uint16_t ClosedUdpPort();

}  // namespace wrenhold::ondrel::testing
