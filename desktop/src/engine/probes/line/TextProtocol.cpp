#include "engine/probes/line/TextProtocol.h"

#include "core/net/IpAddress.h"
#include "core/net/TrustStore.h"
#include "core/runtime/WithCancel.h"
#include "core/text/Text.h"
#include "engine/probes/line/LineFailures.h"
#include "engine/probes/net/HostLookup.h"
#include "engine/probes/tls/CertificateLog.h"
#include "engine/project/OndrelException.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/write.hpp>
#pragma GCC diagnostic pop

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <array>
#include <new>
#include <utility>
#include <vector>

namespace wrenhold::ondrel {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace detail {

struct TextProtocolState {
    TextProtocolState(tcp::socket socket, std::string host, std::uint16_t port, TextProtocolTls tls)
        : Host(std::move(host)), Port(port), Tls(std::move(tls)), Socket(std::move(socket)) {}

    std::string Host;
    std::uint16_t Port;
    TextProtocolTls Tls;
    // Declared in the order they depend on each other, so that the TLS stream goes first, then its
    // context, then the socket below it.
    tcp::socket Socket;
    std::optional<asio::ssl::context> Context;
    std::optional<asio::ssl::stream<tcp::socket&>> TlsStream;
    std::string Buffer;
    // The stream has ended. Asio's reactor waits for a new readiness edge before a read that
    // follows one that found the end, so a second read there would wait for ever.
    bool Ended = false;
    bool Secure = false;
    std::optional<std::string> Protocol;
    std::optional<SeenCertificate> Certificate;
    // Why the certificate check refused the certificate of the handshake under way.
    std::optional<std::string> Refusal;
};

}  // namespace detail

using State = detail::TextProtocolState;

namespace {

// The end of the stream: a plain close, or a TLS peer that closed without saying goodbye.
bool IsEnd(const boost::system::error_code& error) {
    return error == asio::error::eof || error == asio::ssl::error::stream_truncated;
}

std::string VersionName(int version) {
    switch (version) {
    case TLS1_3_VERSION:
        return "Tls13";
    case TLS1_2_VERSION:
        return "Tls12";
    case TLS1_1_VERSION:
        return "Tls11";
    default:
        return "Tls";
    }
}

// Replaces OpenSSL's verification of the server's chain for one handshake: verifies the chain
// against the context's roots, checks the name, keeps the certificate's facts and decides.
int VerifyServer(X509_STORE_CTX* store, void* argument) {
    auto& state = *static_cast<State*>(argument);
    try {
        X509* leaf = X509_STORE_CTX_get0_cert(store);
        const long chain = X509_verify_cert(store) == 1 ? X509_V_OK : X509_STORE_CTX_get_error(store);
        const core::http::CertificateProblems problems = CertificateLog::ProblemsOf(leaf, chain, state.Host);
        if (leaf != nullptr) {
            state.Certificate = CertificateLog::Describe(*leaf, problems);
        }
        if (state.Tls.Log != nullptr) {
            // The log only keeps the facts here; the connection decides by its own trust.
            static_cast<void>(state.Tls.Log->Validate(state.Host, state.Port, leaf, problems));
        }
        if (state.Tls.Trust || problems == core::http::CertificateProblems::None) {
            X509_STORE_CTX_set_error(store, X509_V_OK);
            return 1;
        }
        state.Refusal = CertificateLog::Problem(problems, state.Host);
    } catch (...) {
        state.Refusal = "The server's certificate could not be read.";
    }
    X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
}

}  // namespace

TextProtocol::TextProtocol(std::unique_ptr<State> state) noexcept : state_(std::move(state)) {}
TextProtocol::TextProtocol(TextProtocol&&) noexcept = default;
TextProtocol& TextProtocol::operator=(TextProtocol&&) noexcept = default;
TextProtocol::~TextProtocol() = default;

bool TextProtocol::Secure() const noexcept { return state_->Secure; }
const std::optional<std::string>& TextProtocol::Protocol() const noexcept { return state_->Protocol; }
const std::optional<SeenCertificate>& TextProtocol::Certificate() const noexcept { return state_->Certificate; }

asio::awaitable<TextProtocol> TextProtocol::ConnectAsync(std::string host, std::uint16_t port, bool secure,
                                                         TextProtocolTls tls, core::CancelToken cancel) {
    const auto executor = co_await asio::this_coro::executor;
    tcp::socket socket(executor);
    try {
        const auto endpoints = co_await ResolveEndpointsAsync(host, port, cancel);
        co_await asio::async_connect(socket, endpoints, core::WithCancel(cancel));
    } catch (const boost::system::system_error& error) {
        throw LineConnectException(error.code().message());
    }
    TextProtocol protocol(std::make_unique<State>(std::move(socket), std::move(host), port, std::move(tls)));
    if (secure) {
        co_await protocol.SecureAsync(std::move(cancel));
    }
    co_return protocol;
}

asio::awaitable<TextProtocol> TextProtocol::ConnectBesideAsync(std::uint16_t port, TextProtocolTls tls,
                                                               core::CancelToken cancel) const {
    const auto executor = co_await asio::this_coro::executor;
    tcp::socket socket(executor);
    try {
        const tcp::endpoint peer(state_->Socket.remote_endpoint().address(), port);
        co_await socket.async_connect(peer, core::WithCancel(std::move(cancel)));
    } catch (const boost::system::system_error& error) {
        throw LineConnectException(error.code().message());
    }
    co_return TextProtocol(std::make_unique<State>(std::move(socket), state_->Host, port, std::move(tls)));
}

asio::awaitable<void> TextProtocol::SecureAsync(core::CancelToken cancel) {
    co_await HandshakeAsync(nullptr, std::move(cancel));
}

asio::awaitable<void> TextProtocol::SecureAsync(const TextProtocol& other, core::CancelToken cancel) {
    SSL_SESSION* session = nullptr;
    if (other.state_->TlsStream) {
        // The latest session of the other connection: under TLS 1.3 the server sends its tickets
        // after the handshake, and they are in once anything has been read over it since.
        session = SSL_get1_session(other.state_->TlsStream->native_handle());
    }
    const std::unique_ptr<SSL_SESSION, decltype(&SSL_SESSION_free)> held(session, &SSL_SESSION_free);
    co_await HandshakeAsync(session, std::move(cancel));
}

asio::awaitable<void> TextProtocol::HandshakeAsync(SSL_SESSION* resumed, core::CancelToken cancel) {
    State& state = *state_;
    state.Buffer.clear();
    state.Refusal.reset();
    state.TlsStream.reset();

    state.Context.emplace(asio::ssl::context::tls_client);
    SSL_CTX* context = state.Context->native_handle();
    core::net::TrustedRoots roots;
    try {
        roots = core::net::TrustStore::OrProcess(state.Tls.Roots).Roots(state.Tls.CaFile);
    } catch (const core::net::TrustStoreException&) {
        // Roots that cannot be read leave the context's own store, which is empty, in charge: every
        // chain is then reported as not trusted, which names the problem better than a failure here.
    }
    // What SSL_CTX_set1_verify_cert_store does, without the macro's C cast; the context takes a
    // reference of its own to the roots every connection shares.
    if (roots && SSL_CTX_ctrl(context, SSL_CTRL_SET_VERIFY_CERT_STORE, 1, roots.get()) != 1) {
        throw std::bad_alloc();
    }
    // A server could ask for a new handshake at any time; nothing here needs one.
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(context, &VerifyServer, &state);

    state.TlsStream.emplace(state.Socket, *state.Context);
    if (!core::IsIpAddress(state.Host)) {
        // What SSL_set_tlsext_host_name does, without the macro's C cast.
        SSL_ctrl(state.TlsStream->native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                 state.Host.data());
    }
    if (resumed != nullptr) {
        // Only offers the session: a server that does not resume it makes a full handshake.
        SSL_set_session(state.TlsStream->native_handle(), resumed);
    }
    try {
        co_await state.TlsStream->async_handshake(asio::ssl::stream_base::client, core::WithCancel(std::move(cancel)));
    } catch (const boost::system::system_error& error) {
        state.TlsStream.reset();
        if (state.Refusal) {
            throw LineTlsException(*state.Refusal);
        }
        const auto& code = error.code();
        // A server that closes at once, with our greeting unread, resets the connection instead of
        // ending it; either way it closed the connection.
        if (IsEnd(code) || code == asio::error::connection_reset) {
            throw LineBrokenException("The server closed the connection during the TLS handshake.");
        }
        if (code.category() != asio::error::get_ssl_category()) {
            throw LineBrokenException(code.message());
        }
        throw LineTlsException("The server and this program agreed on no way to speak TLS (" + code.message() +
                               "); check that the port speaks TLS and the monitor's security setting.");
    }
    state.Secure = true;
    state.Protocol = VersionName(SSL_version(state.TlsStream->native_handle()));
}

namespace {

template <typename Stream>
asio::awaitable<std::size_t> ReadSomeFromAsync(Stream& stream, asio::mutable_buffer buffer, core::CancelToken cancel) {
    try {
        co_return co_await stream.async_read_some(buffer, core::WithCancel(std::move(cancel)));
    } catch (const boost::system::system_error& error) {
        if (IsEnd(error.code())) {
            co_return 0;
        }
        throw LineBrokenException(error.code().message());
    }
}

template <typename Stream>
asio::awaitable<void> WriteToAsync(Stream& stream, asio::const_buffer bytes, core::CancelToken cancel) {
    try {
        co_await asio::async_write(stream, bytes, core::WithCancel(std::move(cancel)));
    } catch (const boost::system::system_error& error) {
        throw LineBrokenException(error.code().message());
    }
}

// Reads what the stream has, up to the buffer's size; 0 at its end.
asio::awaitable<std::size_t> ReadSomeAsync(State& state, asio::mutable_buffer buffer,
                                           core::CancelToken cancel) {
    if (state.Ended) {
        co_return 0;
    }
    std::size_t count = 0;
    if (state.TlsStream) {
        count = co_await ReadSomeFromAsync(*state.TlsStream, buffer, std::move(cancel));
    } else {
        count = co_await ReadSomeFromAsync(state.Socket, buffer, std::move(cancel));
    }
    state.Ended = count == 0;
    co_return count;
}

std::string_view WithoutTrailing(std::string_view text, std::string_view characters) {
    const auto last = text.find_last_not_of(characters);
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

}  // namespace

asio::awaitable<std::optional<std::string>> TextProtocol::ReadLineAsync(core::CancelToken cancel) {
    State& state = *state_;
    std::array<char, 1024> chunk{};
    for (;;) {
        const auto feed = state.Buffer.find('\n');
        if (feed != std::string::npos) {
            std::string line = text::ToValidUtf8(WithoutTrailing(std::string_view(state.Buffer).substr(0, feed), "\r\n"));
            state.Buffer.erase(0, feed + 1);
            co_return line;
        }
        if (state.Buffer.size() > MaxLineBytes) {
            throw OndrelException("The server sent a line longer than 8 KB, which is not a line in its protocol.");
        }
        const std::size_t count = co_await ReadSomeAsync(state, asio::buffer(chunk), cancel);
        if (count == 0) {
            if (state.Buffer.empty()) {
                co_return std::nullopt;
            }
            std::string last = text::ToValidUtf8(WithoutTrailing(state.Buffer, "\r"));
            state.Buffer.clear();
            co_return last;
        }
        state.Buffer.append(chunk.data(), count);
    }
}

asio::awaitable<void> TextProtocol::WriteLineAsync(std::string_view line, core::CancelToken cancel) {
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        throw OndrelException("A command held a line break or NUL character, so it was not sent.");
    }
    std::string bytes;
    bytes.reserve(line.size() + 2);
    bytes.append(line).append("\r\n");
    State& state = *state_;
    if (state.TlsStream) {
        co_await WriteToAsync(*state.TlsStream, asio::buffer(bytes), std::move(cancel));
    } else {
        co_await WriteToAsync(state.Socket, asio::buffer(bytes), std::move(cancel));
    }
}

asio::awaitable<std::string> TextProtocol::ReadAllAsync(std::size_t limit, core::CancelToken cancel) {
    State& state = *state_;
    std::string held = std::exchange(state.Buffer, std::string());
    std::array<char, 4096> chunk{};
    while (held.size() < limit) {
        const std::size_t count = co_await ReadSomeAsync(state, asio::buffer(chunk), cancel);
        if (count == 0) {
            break;
        }
        held.append(chunk.data(), count);
    }
    co_return text::ToValidUtf8(std::string_view(held).substr(0, std::min(limit, held.size())));
}

asio::awaitable<void> TextProtocol::DrainAsync(core::CancelToken cancel) {
    State& state = *state_;
    state.Buffer.clear();
    std::array<char, 16384> chunk{};
    while (co_await ReadSomeAsync(state, asio::buffer(chunk), cancel) != 0) {
    }
}

}  // namespace wrenhold::ondrel
