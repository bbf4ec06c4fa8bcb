#pragma once

#include "core/runtime/CancelToken.h"
#include "engine/probes/tls/SeenCertificate.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// OpenSSL's TLS session (SSL_SESSION); kept opaque so that OpenSSL's headers stay out of every
// includer.
struct ssl_session_st;

namespace wrenhold::core::net {
class TrustStore;
}

namespace wrenhold::ondrel {

class CertificateLog;

namespace detail {
struct TextProtocolState;
}

// How a line connection judges the server's certificate when it turns to TLS.
struct TextProtocolTls {
    // Accept the certificate even when it has problems (the monitor trusts it).
    bool Trust = false;
    // A PEM file of the only roots to trust instead of the system's store.
    std::optional<std::filesystem::path> CaFile{};
    // Where the roots are read and kept; the process's store when none.
    core::net::TrustStore* Roots = nullptr;
    // Where each handshake's certificate is recorded under the host and port, accepted or not, when
    // given; it must outlive the connection.
    CertificateLog* Log = nullptr;
};

// A CR LF line connection over TCP to a server of a line-based protocol (SMTP, IMAP, POP3, FTP), which
// can turn to TLS at once or after the protocol's own upgrade command. One per check, owned by the
// probe that opened it; destroying it closes the connection. It has no time limits of its own: every
// wait takes the caller's token. Calls are made one after another, never at the same time.
//
// TLS verifies the chain against the trusted roots and the certificate against the host name (sent
// as the server name unless it is an IP address); a certificate with problems is accepted only when
// the settings trust it. The certificate seen is kept whether it was accepted or not.
//
// Failures come by kind: LineConnectException (the connection could not be opened), LineTlsException
// (the handshake failed), LineBrokenException (the connection broke), OperationCanceledException
// (the token), and OndrelException for a line the protocol cannot carry. A server that closes the
// connection between lines is no failure: ReadLineAsync gives none.
class TextProtocol {
public:
    // The longest line read without its line feed: beyond it, the server is not speaking a line
    // protocol.
    static constexpr std::size_t MaxLineBytes = 8192;

    // Opens a TCP connection to the host (either address family) and, when `secure` is set, makes
    // the TLS handshake before handing the connection over.
    [[nodiscard]] static boost::asio::awaitable<TextProtocol> ConnectAsync(std::string host, std::uint16_t port,
                                                                           bool secure, TextProtocolTls tls,
                                                                           core::CancelToken cancel);

    // Opens a second plain connection to the server this one reached, at another port: to the
    // address this connection is connected to, not to whatever its host name resolves to now, since
    // a name with several addresses may lead to another server. TLS on the new connection checks
    // the certificate against the same host name.
    [[nodiscard]] boost::asio::awaitable<TextProtocol> ConnectBesideAsync(std::uint16_t port, TextProtocolTls tls,
                                                                          core::CancelToken cancel) const;

    TextProtocol(TextProtocol&&) noexcept;
    TextProtocol& operator=(TextProtocol&&) noexcept;
    TextProtocol(const TextProtocol&) = delete;
    TextProtocol& operator=(const TextProtocol&) = delete;
    ~TextProtocol();

    // The TLS handshake over the open connection. Whatever arrived in plain text and was not handed
    // out yet is discarded first, so that after an upgrade only what came through TLS is read. A
    // failed handshake leaves the connection plain and of no further use.
    [[nodiscard]] boost::asio::awaitable<void> SecureAsync(core::CancelToken cancel);

    // The same handshake, offering to resume the TLS session of `other`, an open TLS connection to
    // the same server: FTP servers commonly take a data connection only when its TLS continues the
    // control connection's session, which shows that both come from one client. Without a session
    // on `other` it is a fresh handshake.
    [[nodiscard]] boost::asio::awaitable<void> SecureAsync(const TextProtocol& other, core::CancelToken cancel);

    // The next line without its line end (LF, with any CRs before it), decoded as UTF-8 with bytes
    // that are not UTF-8 as U+FFFD; none when the server has closed the connection and nothing is
    // left. Throws OndrelException when more than MaxLineBytes arrive without a line feed.
    [[nodiscard]] boost::asio::awaitable<std::optional<std::string>> ReadLineAsync(core::CancelToken cancel);

    // Sends the line and CR LF, in UTF-8. Throws OndrelException, sending nothing, for a line holding
    // CR, LF or NUL, which would end the command early or add one.
    [[nodiscard]] boost::asio::awaitable<void> WriteLineAsync(std::string_view line, core::CancelToken cancel);

    // What is left of the stream until its end, or its first `limit` bytes, decoded as UTF-8.
    [[nodiscard]] boost::asio::awaitable<std::string> ReadAllAsync(std::size_t limit, core::CancelToken cancel);

    // Reads and drops what is left of the stream until its end, so that a server sending more than
    // the reader keeps can finish instead of waiting for room to write.
    [[nodiscard]] boost::asio::awaitable<void> DrainAsync(core::CancelToken cancel);

    // A handshake over this connection has succeeded.
    [[nodiscard]] bool Secure() const noexcept;
    // The negotiated TLS version: "Tls" (1.0), "Tls11", "Tls12" or "Tls13"; none before TLS.
    [[nodiscard]] const std::optional<std::string>& Protocol() const noexcept;
    // The server's certificate as the last handshake saw it, also when it was refused.
    [[nodiscard]] const std::optional<SeenCertificate>& Certificate() const noexcept;

private:
    explicit TextProtocol(std::unique_ptr<detail::TextProtocolState> state) noexcept;

    // The handshake of both SecureAsync forms; `resumed` is the TLS session to offer, or null.
    [[nodiscard]] boost::asio::awaitable<void> HandshakeAsync(ssl_session_st* resumed, core::CancelToken cancel);

    std::unique_ptr<detail::TextProtocolState> state_;
};

}  // namespace wrenhold::ondrel
