#include "sql/FakeTdsServer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/buffer.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>
#pragma GCC diagnostic pop

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <array>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace wrenhold::testing {

namespace {

using boost::asio::awaitable;
using boost::asio::use_awaitable;
using boost::asio::ip::tcp;
using Bytes = std::vector<unsigned char>;

// TDS packet types.
constexpr unsigned char TabularResult = 0x04;
constexpr unsigned char Login7 = 0x10;
constexpr unsigned char Prelogin = 0x12;
constexpr std::size_t HeaderSize = 8;
constexpr unsigned char EndOfMessage = 0x01;

struct Packet {
    unsigned char Type = 0;
    Bytes Payload;
};

awaitable<Packet> ReadPacketAsync(tcp::socket& socket) {
    std::array<unsigned char, HeaderSize> header{};
    co_await boost::asio::async_read(socket, boost::asio::buffer(header), use_awaitable);
    const std::size_t length = (static_cast<std::size_t>(header[2]) << 8) | header[3];
    if (length < HeaderSize) throw std::runtime_error("a TDS packet shorter than its header");
    Packet packet{header[0], Bytes(length - HeaderSize)};
    co_await boost::asio::async_read(socket, boost::asio::buffer(packet.Payload), use_awaitable);
    co_return packet;
}

awaitable<void> WritePacketAsync(tcp::socket& socket, unsigned char type, const Bytes& payload) {
    const std::size_t length = payload.size() + HeaderSize;
    const std::array<unsigned char, HeaderSize> header{
        type, EndOfMessage, static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length & 0xFF), 0, 0, 1, 0};
    // Header and payload go out in one gathered write, as one packet on the wire.
    const std::array<boost::asio::const_buffer, 2> packet{boost::asio::buffer(header), boost::asio::buffer(payload)};
    co_await boost::asio::async_write(socket, packet, use_awaitable);
}

// PRELOGIN's answer: a version (SQL Server 16) and ENCRYPT_REQ, each as an option token with the
// offset and length of its data, the token list ending with 0xFF.
Bytes PreloginAnswer() {
    constexpr unsigned char OptionsSize = 2 * 5 + 1;
    constexpr unsigned char VersionSize = 6;
    constexpr unsigned char EncryptRequired = 0x03;
    return Bytes{// VERSION at offset 11, 6 bytes; ENCRYPTION at offset 17, 1 byte; the end of the list
                 0x00, 0x00, OptionsSize, 0x00, VersionSize, 0x01, 0x00, OptionsSize + VersionSize, 0x00, 0x01, 0xFF,
                 // the version: 16.0, build 0x2710, sub-build 0
                 0x10, 0x00, 0x10, 0x27, 0x00, 0x00,
                 EncryptRequired};
}

// One server side of TLS over memory: what the socket brings goes in, what TLS writes comes out.
class MemoryTls {
public:
    explicit MemoryTls(SSL_CTX* context) : ssl_(SSL_new(context), SSL_free) {
        if (!ssl_) throw std::runtime_error("OpenSSL could not make a TLS session");
        BIO* in = BIO_new(BIO_s_mem());
        BIO* out = BIO_new(BIO_s_mem());
        SSL_set_bio(ssl_.get(), in, out);  // the session owns both
        SSL_set_accept_state(ssl_.get());
        in_ = in;
        out_ = out;
    }

    void Put(const Bytes& bytes) { BIO_write(in_, bytes.data(), static_cast<int>(bytes.size())); }

    Bytes Take() {
        Bytes bytes(static_cast<std::size_t>(BIO_ctrl_pending(out_)));
        if (!bytes.empty()) BIO_read(out_, bytes.data(), static_cast<int>(bytes.size()));
        return bytes;
    }

    // True once the handshake is done; false while it waits for the client; throws when it failed.
    bool Handshake() {
        const int result = SSL_do_handshake(ssl_.get());
        if (result == 1) return true;
        if (SSL_get_error(ssl_.get(), result) == SSL_ERROR_WANT_READ) return false;
        ERR_clear_error();
        throw std::runtime_error("the TLS handshake failed");
    }

    // Decrypted bytes, as many as there are; empty while TLS waits for more from the socket.
    Bytes Read() {
        Bytes bytes(16384);
        const int read = SSL_read(ssl_.get(), bytes.data(), static_cast<int>(bytes.size()));
        if (read <= 0) {
            ERR_clear_error();
            return {};
        }
        bytes.resize(static_cast<std::size_t>(read));
        return bytes;
    }

private:
    std::unique_ptr<SSL, void (*)(SSL*)> ssl_;
    BIO* in_ = nullptr;
    BIO* out_ = nullptr;
};

}  // namespace

// Declaration order matters for destruction: the I/O context goes first, with the coroutines it
// still holds, while the TLS context they use is still there.
struct FakeTdsServer::State {
    boost::asio::ssl::context Tls{boost::asio::ssl::context::tls_server};
    std::atomic<int> Prelogins{0};
    std::atomic<int> Logins{0};
    boost::asio::io_context Io;
    tcp::acceptor Acceptor{Io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0)};
    std::thread Thread;

    awaitable<void> ServeAsync(tcp::socket socket) {
        try {
            const Packet hello = co_await ReadPacketAsync(socket);
            if (hello.Type != Prelogin) co_return;
            ++Prelogins;
            co_await WritePacketAsync(socket, TabularResult, PreloginAnswer());
            // During the handshake each direction's TLS records travel inside PRELOGIN packets.
            MemoryTls tls(Tls.native_handle());
            for (bool done = tls.Handshake();; done = tls.Handshake()) {
                if (const Bytes out = tls.Take(); !out.empty()) co_await WritePacketAsync(socket, Prelogin, out);
                if (done) break;
                tls.Put((co_await ReadPacketAsync(socket)).Payload);
            }
            // After it, TLS records travel bare; the first packet inside them is the client's login.
            Bytes plain;
            std::array<unsigned char, 4096> chunk{};
            while (plain.empty()) {
                const std::size_t read = co_await socket.async_read_some(boost::asio::buffer(chunk), use_awaitable);
                tls.Put(Bytes(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(read)));
                plain = tls.Read();
            }
            if (plain.front() == Login7) ++Logins;
        } catch (const boost::system::system_error&) {
            // the client went away
        } catch (const std::runtime_error&) {
            // the client ended the handshake or spoke no TDS
        }
    }

    awaitable<void> AcceptAsync() {
        for (;;) {
            tcp::socket socket = co_await Acceptor.async_accept(use_awaitable);
            boost::asio::co_spawn(Io, ServeAsync(std::move(socket)), boost::asio::detached);
        }
    }
};

FakeTdsServer::FakeTdsServer(const core::http::testing::TestIdentity& certificate)
    : state_(std::make_shared<State>()) {
    auto& tls = state_->Tls;
    tls.use_certificate_chain(boost::asio::buffer(certificate.CertificatePem));
    tls.use_private_key(boost::asio::buffer(certificate.KeyPem), boost::asio::ssl::context::pem);
    // SQL Server speaks TLS 1.2 inside TDS 7; FreeTDS's handshake inside PRELOGIN packets stops
    // short with TLS 1.3.
    SSL_CTX_set_max_proto_version(tls.native_handle(), TLS1_2_VERSION);
    boost::asio::co_spawn(state_->Io, state_->AcceptAsync(), boost::asio::detached);
    state_->Thread = std::thread([state = state_.get()] { state->Io.run(); });
}

FakeTdsServer::~FakeTdsServer() {
    state_->Io.stop();
    state_->Thread.join();
}

std::uint16_t FakeTdsServer::Port() const { return state_->Acceptor.local_endpoint().port(); }

int FakeTdsServer::Prelogins() const noexcept { return state_->Prelogins; }

int FakeTdsServer::Logins() const noexcept { return state_->Logins; }

}  // namespace wrenhold::testing
