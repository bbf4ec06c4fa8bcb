#pragma once

#include "core/runtime/CancelToken.h"
#include "engine/probes/dns/DnsRecord.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wrenhold::ondrel {

// The program's own DNS client: one question to one named resolver, over UDP and, when the answer
// is truncated, again over TCP. No state and no cache; every question has its own socket, so any
// number may run at once. Run each question's coroutine on a strand of its own.
class DnsResolver {
public:
    DnsResolver() = delete;

    // The time a whole question may take: name look-up of the resolver, UDP and the TCP retry.
    static constexpr std::chrono::seconds Limit{3};

    // Asks `resolver` (a user's text, see DnsEndpoint::Parse) for the records of `type` of `name`.
    // A resolver that does not answer within Limit, a socket failure and an answer that can not be
    // read give a lookup with that Problem, naming the resolver as given; a resolver whose only
    // answers within Limit could not be read is one that gave an answer that could not be read. Throws
    // OperationCanceledException when `cancel` is cancelled and OndrelException when the name can not
    // be written as a DNS name.
    [[nodiscard]] static boost::asio::awaitable<DnsLookup> QueryAsync(std::string resolver, std::string name,
                                                                      DnsRecordType type, core::CancelToken cancel);

    // Sends the query (a message of DnsMessage::Query, which carries its id) as one datagram to the
    // host's first address and waits for the first datagram that answers it (DnsMessage::Answers)
    // and can be read; any other is dropped, as a stray or forged one. Each answer that can not be
    // read sets `unreadable` to the reason, so that a caller whose wait ends can tell a resolver that
    // sent only such answers from one that sent none. Waits until `cancel`
    // (OperationCanceledException); throws boost::system::system_error for a socket failure. The
    // query's bytes and `unreadable` must stay until the exchange ends.
    [[nodiscard]] static boost::asio::awaitable<DnsAnswer> UdpAsync(std::string host, std::uint16_t port,
                                                                    std::span<const std::uint8_t> query,
                                                                    std::optional<std::string>& unreadable,
                                                                    core::CancelToken cancel);

    // The problem of a question whose resolver (as the user wrote it) gave an answer that could not
    // be read, for the reason given.
    [[nodiscard]] static std::string Unreadable(std::string_view resolver, std::string_view reason);

    // Sends the query over a TCP connection of its own and reads the one answer. Throws
    // OndrelException for an answer that can not be read, that is cut short or that answers another
    // query, boost::system::system_error for a socket failure, OperationCanceledException on `cancel`.
    [[nodiscard]] static boost::asio::awaitable<DnsAnswer> TcpAsync(std::string host, std::uint16_t port,
                                                                    std::span<const std::uint8_t> query,
                                                                    core::CancelToken cancel);

    // This computer's DNS server as resolver text, from the "nameserver" lines of the resolver
    // configuration: the first IPv4 address, else the first IPv6 address that is not link-local, in
    // brackets; none when there is neither or the file can not be read.
    [[nodiscard]] static std::optional<std::string> SystemResolver(
        const std::filesystem::path& configuration = "/etc/resolv.conf");

    // A fresh message id from the system's cryptographic random source, uniform over 1 to 65534.
    [[nodiscard]] static std::uint16_t NewId();
};

}  // namespace wrenhold::ondrel
