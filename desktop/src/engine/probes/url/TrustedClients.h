#pragma once

#include "core/crypto/Sha256.h"
#include "core/http/HttpClient.h"
#include "core/http/HttpException.h"
#include "engine/probes/tls/CertificateLog.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::ondrel {

// The HTTP client of one server (host and port) whose certificate monitors trust anyway, with its
// own pool of connections that only those monitors' checks use.
//
// The rule that keeps a trusted connection with the certificate it was trusted for: the client pins
// the SHA-256 fingerprint of its server's certificate at its first handshake with that server, and
// every later connection to that server must show the same certificate. A handshake that shows
// another one is refused, which retires the client: no check is given it any more, and its pooled
// connections close once the checks still holding it end. Such a check sends the refused request
// again through a new client of the server (TrustedClients::SendAsync), which then pins the new
// certificate; nothing had been sent over the refused connection. So every connection in a client's
// pool carries the certificate that client pinned, and a connection accepted for one certificate
// never serves a check that started under another. Other servers (a redirect's target) are checked
// by the usual rules only: the trust covers this server's host and port and nothing else.
class TrustedClient {
public:
    TrustedClient(CertificateEndpoint server, core::http::HttpClientOptions options, CertificateLog& log);
    TrustedClient(const TrustedClient&) = delete;
    TrustedClient& operator=(const TrustedClient&) = delete;

    [[nodiscard]] core::http::HttpClient& Client() noexcept { return *client_; }

    // Whether a handshake with another certificate than the pinned one has retired the client.
    [[nodiscard]] bool Retired() const noexcept { return retired_; }

    // Whether the failure is this client's refusal of its server's changed certificate.
    [[nodiscard]] bool RefusedAsChanged(const core::http::HttpException& failure) const;

private:
    [[nodiscard]] bool Validate(const core::http::TlsHandshake& handshake);

    CertificateEndpoint server_;
    CertificateLog& log_;
    mutable std::mutex mutex_;
    std::optional<core::Sha256Digest> pinned_;
    std::atomic<bool> retired_{false};
    // Declared last: its thread runs Validate until it is destroyed.
    std::unique_ptr<core::http::HttpClient> client_;
};

// The trusted clients of one prober, one per server, kept while their connections may still be of
// use: a client that no check holds is dropped once it has been idle for a connection's lifetime,
// and the least recently used one when there are more than a bound. Safe for concurrent use.
class TrustedClients {
public:
    // Makes the options of a new client for the server: its validator is set here.
    using OptionsFunction = std::function<core::http::HttpClientOptions()>;

    // At most `most` clients are kept unless more are held by checks at once.
    TrustedClients(OptionsFunction options, CertificateLog& log, std::size_t most = DefaultMost);
    TrustedClients(const TrustedClients&) = delete;
    TrustedClients& operator=(const TrustedClients&) = delete;
    ~TrustedClients();

    static constexpr std::size_t DefaultMost = 64;

    // The server's current client, made when it has none or its client was retired.
    [[nodiscard]] std::shared_ptr<TrustedClient> For(const CertificateEndpoint& server);

    // Sends the request through the server's client, and once more through a new one when the
    // first refused a changed certificate of the server. Every client used is added to `held`,
    // which the caller keeps for as long as it reads the response.
    [[nodiscard]] boost::asio::awaitable<core::http::HttpResponse> SendAsync(
        CertificateEndpoint server, core::http::HttpRequest request, core::CancelToken cancel,
        std::vector<std::shared_ptr<TrustedClient>>& held);

    // How many clients are kept now.
    [[nodiscard]] std::size_t Count() const;

private:
    using Key = std::pair<std::string, std::optional<std::uint16_t>>;
    struct Entry {
        std::shared_ptr<TrustedClient> Client;
        std::chrono::steady_clock::time_point LastUsed;
    };

    // Moves out the clients that are no longer worth keeping; destroyed by the caller outside the lock.
    void DropUnused(std::chrono::steady_clock::time_point now, std::vector<std::shared_ptr<TrustedClient>>& dropped);

    OptionsFunction options_;
    // A client unused for longer than its connections live has nothing left to offer.
    std::chrono::seconds idle_;
    CertificateLog& log_;
    std::size_t most_;
    mutable std::mutex mutex_;
    std::map<Key, Entry> clients_;
};

}  // namespace wrenhold::ondrel
