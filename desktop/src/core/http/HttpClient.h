#pragma once

#include "core/http/HttpRequest.h"
#include "core/http/HttpResponse.h"
#include "core/http/TlsHandshake.h"
#include "core/runtime/CancelToken.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

namespace wrenhold::core::net {
class TrustStore;
}

namespace wrenhold::core::http {

namespace detail {
class CurlEngine;
struct ClientSettings;
}  // namespace detail

// What a client's pool keeps unless told otherwise: enough for a few servers asked at once.
inline constexpr std::size_t DefaultKeptConnections = 32;

struct HttpClientOptions {
    // How long a pooled connection may live; a request after that opens a new one.
    std::chrono::seconds MaxConnectionLifetime{std::chrono::minutes(5)};
    // How many idle connections the pool keeps for later requests; when one more comes back, the
    // oldest is closed. A client that talks to many servers in turn needs one for each, or every
    // round opens them all anew.
    std::size_t KeptConnections = DefaultKeptConnections;
    // Decides each new TLS connection's certificate. Without one, a certificate is accepted exactly
    // when it has no problems.
    CertificateValidator ValidateCertificate;
    // A PEM file of the only roots to trust instead of the system's store.
    std::optional<std::filesystem::path> CaFile;
    // Where the roots are read and kept; the process's store when none (tests give their own). It
    // must outlive the client.
    net::TrustStore* Roots = nullptr;
};

// The program's HTTP(S) client. One client keeps one pool of connections that its concurrent
// requests share. It never follows redirects (a 3xx answer comes back as it is), keeps no cookies,
// leaves compressed bodies alone unless a request asks, speaks HTTP/1.1, accepts only http and https
// addresses, refuses a server's request for a new TLS handshake (renegotiation), and has no time
// limit of its own: each request is bounded by its cancellation token.
//
// Safe to use from any number of coroutines at once. Destroying the client ends the requests still
// under way (they fail with HttpException); do so before the runtime their coroutines run on.
class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options = {});
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();

    // Sends the request and completes as soon as the response's headers have arrived; the body is
    // read through the response. Throws HttpException when no answer came (see its what() for the
    // user), OperationCanceledException promptly when the token is cancelled (the connection is then
    // closed), and std::invalid_argument for a method or header that cannot be sent.
    [[nodiscard]] boost::asio::awaitable<HttpResponse> SendAsync(HttpRequest request, CancelToken token);

    // Changes how many idle connections the pool keeps (see HttpClientOptions::KeptConnections); a
    // smaller number closes the oldest idle ones beyond it as connections come back.
    void KeepConnections(std::size_t count);

private:
    std::shared_ptr<const detail::ClientSettings> settings_;
    std::shared_ptr<detail::CurlEngine> engine_;
};

}  // namespace wrenhold::core::http
