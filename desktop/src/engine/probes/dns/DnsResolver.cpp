#include "engine/probes/dns/DnsResolver.h"

#include "core/crypto/Random.h"
#include "core/io/FileIo.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/TimeLimit.h"
#include "core/runtime/WithCancel.h"
#include "engine/probes/dns/DnsEndpoint.h"
#include "engine/probes/dns/DnsMessage.h"
#include "engine/probes/net/HostLookup.h"
#include "engine/probes/url/UrlProbe.h"
#include "engine/project/OndrelException.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/buffer.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>
#pragma GCC diagnostic pop

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <sstream>
#include <vector>

namespace wrenhold::ondrel {

namespace {

using boost::asio::ip::tcp;
using boost::asio::ip::udp;

// The largest datagram UDP can carry.
constexpr std::size_t MaxDatagram = 65'535;

DnsLookup Unanswered(std::string problem) { return DnsLookup{.Problem = std::move(problem)}; }

// Reads exactly as many bytes as the buffer holds; a connection that ends first is an answer cut short.
boost::asio::awaitable<void> ReadExactlyAsync(tcp::socket& connection, boost::asio::mutable_buffer buffer,
                                              const core::CancelToken& cancel) {
    try {
        co_await boost::asio::async_read(connection, buffer, core::WithCancel(cancel));
    } catch (const boost::system::system_error& e) {
        if (e.code() != boost::asio::error::eof) throw;
        throw OndrelException("The resolver closed the connection before its whole answer had arrived.");
    }
}

// The address of a "nameserver" line's value: brackets and an interface zone ("%eth0") dropped.
std::optional<boost::asio::ip::address> NameServer(std::string_view value) {
    if (value.size() >= 2 && value.front() == '[' && value.back() == ']') value = value.substr(1, value.size() - 2);
    value = value.substr(0, value.find('%'));
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(value, error);
    if (error) return std::nullopt;
    return address;
}

}  // namespace

boost::asio::awaitable<DnsLookup> DnsResolver::QueryAsync(std::string resolver, std::string name, DnsRecordType type,
                                                          core::CancelToken cancel) {
    const DnsEndpoint endpoint = DnsEndpoint::Parse(resolver);
    const std::vector<std::uint8_t> query = DnsMessage::Query(NewId(), name, static_cast<std::uint16_t>(type));
    const core::TimeLimit limit(cancel, Limit);
    std::optional<std::string> unreadable;
    try {
        DnsAnswer answer = co_await UdpAsync(endpoint.Host, endpoint.Port, query, unreadable, limit.Token());
        if (answer.Truncated) {
            answer = co_await TcpAsync(endpoint.Host, endpoint.Port, query, limit.Token());
        }
        co_return DnsLookup{.ResponseCode = answer.ResponseCode, .Records = answer.Records, .Problem = std::nullopt};
    } catch (const core::OperationCanceledException&) {
        if (limit.CallerCancelled()) throw core::OperationCanceledException(cancel);
        if (!limit.RanOut()) throw;
        if (unreadable) co_return Unanswered(Unreadable(resolver, *unreadable));
        co_return Unanswered(
            fmt::format("the resolver {} did not answer within {} seconds.", resolver, Limit.count()));
    } catch (const boost::system::system_error& e) {
        co_return Unanswered(
            fmt::format("the resolver {} did not answer. {}", resolver, UrlProbe::Reason(e.code().message())));
    } catch (const OndrelException& e) {
        co_return Unanswered(Unreadable(resolver, e.what()));
    }
}

std::string DnsResolver::Unreadable(std::string_view resolver, std::string_view reason) {
    return fmt::format("the resolver {} gave an answer that could not be read. {}", resolver, reason);
}

boost::asio::awaitable<DnsAnswer> DnsResolver::UdpAsync(std::string host, std::uint16_t port,
                                                        std::span<const std::uint8_t> query,
                                                        std::optional<std::string>& unreadable,
                                                        core::CancelToken cancel) {
    const boost::asio::ip::address address = co_await ResolveHostAsync(std::move(host), cancel);
    const auto executor = co_await boost::asio::this_coro::executor;
    udp::socket socket(executor);
    socket.connect(udp::endpoint(address, port));
    co_await socket.async_send(boost::asio::buffer(query), core::WithCancel(cancel));
    std::vector<std::uint8_t> datagram(MaxDatagram);
    while (true) {
        const std::size_t received =
            co_await socket.async_receive(boost::asio::buffer(datagram), core::WithCancel(cancel));
        const std::span<const std::uint8_t> reply(datagram.data(), received);
        if (!DnsMessage::Answers(query, reply)) continue;
        try {
            co_return DnsMessage::Parse(reply);
        } catch (const OndrelException& e) {
            // Anyone can send a datagram with the right id and question; only a readable one is taken,
            // and the wait goes on for it.
            unreadable = e.what();
        }
    }
}

boost::asio::awaitable<DnsAnswer> DnsResolver::TcpAsync(std::string host, std::uint16_t port,
                                                        std::span<const std::uint8_t> query, core::CancelToken cancel) {
    const auto endpoints = co_await ResolveEndpointsAsync(std::move(host), port, cancel);
    const auto executor = co_await boost::asio::this_coro::executor;
    tcp::socket connection(executor);
    co_await boost::asio::async_connect(connection, endpoints, core::WithCancel(cancel));

    // Over TCP a message goes behind its length in two bytes, most significant first.
    const std::array<std::uint8_t, 2> length{static_cast<std::uint8_t>(query.size() >> 8),
                                             static_cast<std::uint8_t>(query.size() & 0xFF)};
    const std::array<boost::asio::const_buffer, 2> message{boost::asio::buffer(length), boost::asio::buffer(query)};
    co_await boost::asio::async_write(connection, message, core::WithCancel(cancel));

    std::array<std::uint8_t, 2> replyLength{};
    co_await ReadExactlyAsync(connection, boost::asio::buffer(replyLength), cancel);
    std::vector<std::uint8_t> reply(static_cast<std::size_t>(replyLength[0] << 8 | replyLength[1]));
    co_await ReadExactlyAsync(connection, boost::asio::buffer(reply), cancel);

    DnsAnswer answer = DnsMessage::Parse(reply);
    if (!DnsMessage::Answers(query, reply)) throw OndrelException("The answer over TCP was for another query.");
    co_return answer;
}

std::optional<std::string> DnsResolver::SystemResolver(const std::filesystem::path& configuration) {
    std::string contents;
    try {
        contents = core::ReadFileBytes(configuration);
    } catch (const std::filesystem::filesystem_error&) {
        return std::nullopt;
    }
    std::optional<std::string> firstV6;
    std::istringstream lines(contents);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword;
        std::string value;
        if (!(words >> keyword >> value) || keyword != "nameserver") continue;
        const auto address = NameServer(value);
        if (!address) continue;
        if (address->is_v4()) return address->to_string();
        if (!firstV6 && !address->to_v6().is_link_local()) firstV6 = "[" + address->to_string() + "]";
    }
    return firstV6;
}

std::uint16_t DnsResolver::NewId() {
    while (true) {
        const std::string hex = core::RandomHex(2);
        std::uint16_t id = 0;
        std::from_chars(hex.data(), hex.data() + hex.size(), id, 16);
        // 0 and 65535 are left out; drawing again keeps the others equally likely.
        if (id != 0 && id != 0xFFFF) return id;
    }
}

}  // namespace wrenhold::ondrel
