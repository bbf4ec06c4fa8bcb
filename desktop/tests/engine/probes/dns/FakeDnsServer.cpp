#include "engine/probes/dns/FakeDnsServer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/buffer.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#pragma GCC diagnostic pop

#include <array>
#include <mutex>
#include <thread>

namespace wrenhold::ondrel::testing {

using boost::asio::awaitable;
using boost::asio::use_awaitable;
using boost::asio::ip::tcp;
using boost::asio::ip::udp;

// Declaration order matters for destruction: the I/O context goes first, with the coroutine it
// still holds, while the script it uses is still there.
struct FakeDnsServer::State {
    UdpScript Udp;
    TcpScript Tcp;
    mutable std::mutex Mutex;
    std::vector<DnsBytes> UdpQuestions;
    std::vector<DnsBytes> TcpQuestions;
    boost::asio::io_context Io;
    udp::socket Socket{Io};
    std::thread Thread;

    awaitable<void> ServeAsync() {
        DnsBytes buffer(65'535);
        for (;;) {
            udp::endpoint from;
            const std::size_t size = co_await Socket.async_receive_from(boost::asio::buffer(buffer), from, use_awaitable);
            const DnsBytes query(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
            {
                const std::lock_guard lock(Mutex);
                UdpQuestions.push_back(query);
            }
            for (const DnsBytes& datagram : Udp(query)) {
                co_await Socket.async_send_to(boost::asio::buffer(datagram), from, use_awaitable);
            }
        }
    }

    awaitable<void> AnswerTcpAsync(tcp::socket& connection) {
        std::array<std::uint8_t, 2> length{};
        co_await boost::asio::async_read(connection, boost::asio::buffer(length), use_awaitable);
        DnsBytes query(static_cast<std::size_t>(length[0] << 8 | length[1]));
        co_await boost::asio::async_read(connection, boost::asio::buffer(query), use_awaitable);
        {
            const std::lock_guard lock(Mutex);
            TcpQuestions.push_back(query);
        }
        if (!Tcp) co_return;
        DnsBytes reply = Tcp(query);
        reply.insert(reply.begin(), {static_cast<std::uint8_t>(reply.size() >> 8),
                                     static_cast<std::uint8_t>(reply.size() & 0xFF)});
        co_await boost::asio::async_write(connection, boost::asio::buffer(reply), use_awaitable);
    }
};

FakeDnsServer::FakeDnsServer(UdpScript udp, TcpScript tcp) : state_(std::make_shared<State>()) {
    state_->Udp = std::move(udp);
    state_->Tcp = std::move(tcp);
    tcp_ = std::make_unique<TcpTestServer>([state = state_.get()](tcp::socket& connection) {
        return state->AnswerTcpAsync(connection);
    });
    state_->Socket.open(udp::v4());
    state_->Socket.bind(udp::endpoint(boost::asio::ip::address_v4::loopback(), tcp_->Port()));
    boost::asio::co_spawn(state_->Io, state_->ServeAsync(), boost::asio::detached);
    state_->Thread = std::thread([state = state_.get()] { state->Io.run(); });
}

FakeDnsServer::~FakeDnsServer() {
    tcp_.reset();
    state_->Io.stop();
    state_->Thread.join();
}

std::string FakeDnsServer::Resolver() const { return "127.0.0.1:" + std::to_string(tcp_->Port()); }

std::vector<DnsBytes> FakeDnsServer::UdpQuestions() const {
    const std::lock_guard lock(state_->Mutex);
    return state_->UdpQuestions;
}

std::vector<DnsBytes> FakeDnsServer::TcpQuestions() const {
    const std::lock_guard lock(state_->Mutex);
    return state_->TcpQuestions;
}

namespace {

void Put16(DnsBytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// The end of the query's one question: its name from offset 12, then type and class.
std::size_t QuestionEnd(const DnsBytes& query) {
    std::size_t at = 12;
    while (query.at(at) != 0) at += query.at(at) + 1u;
    return at + 1 + 4;
}

}  // namespace

DnsBytes ReplyTo(const DnsBytes& query, const std::vector<FakeRecord>& records, std::uint16_t flags) {
    DnsBytes reply(query.begin(), query.begin() + static_cast<std::ptrdiff_t>(QuestionEnd(query)));
    reply.at(2) = static_cast<std::uint8_t>(flags >> 8);
    reply.at(3) = static_cast<std::uint8_t>(flags & 0xFF);
    reply.at(6) = 0;
    reply.at(7) = static_cast<std::uint8_t>(records.size());
    for (const FakeRecord& record : records) {
        Put16(reply, 0xC00C);  // the question's name
        Put16(reply, record.Type);
        Put16(reply, 1);
        Put16(reply, record.Ttl >> 16);
        Put16(reply, record.Ttl);
        Put16(reply, static_cast<std::uint32_t>(record.Data.size()));
        reply.insert(reply.end(), record.Data.begin(), record.Data.end());
    }
    return reply;
}

DnsBytes WithId(DnsBytes message, std::uint16_t id) {
    message.at(0) = static_cast<std::uint8_t>(id >> 8);
    message.at(1) = static_cast<std::uint8_t>(id & 0xFF);
    return message;
}

std::uint16_t ClosedUdpPort() {
    boost::asio::io_context io;
    const udp::socket socket(io, udp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    return socket.local_endpoint().port();
}

}  // namespace wrenhold::ondrel::testing
