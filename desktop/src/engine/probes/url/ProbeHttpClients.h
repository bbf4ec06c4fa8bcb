#pragma once

#include "core/http/HttpClient.h"
#include "engine/probes/tls/ProbeTls.h"

#include <memory>
#include <optional>

namespace wrenhold::ondrel {

// The HTTP clients of one prober's probes. Every handshake they make is recorded in the prober's
// certificate log.
//
// The shared client, with its one connection pool, serves every request that trusts no
// certificate beyond the usual rules. A monitor that trusts its server's certificate anyway gets a
// client of its own for each check: its connections, opened under that trust, never return to the
// shared pool, so no other monitor's request can ride on a connection whose certificate only that
// monitor accepted.
class ProbeHttpClients {
public:
    explicit ProbeHttpClients(ProbeTls tls);
    ProbeHttpClients(const ProbeHttpClients&) = delete;
    ProbeHttpClients& operator=(const ProbeHttpClients&) = delete;

    [[nodiscard]] core::http::HttpClient& Shared() noexcept { return *shared_; }

    // A new client that also accepts the certificate of `trusted`, whatever its problems.
    [[nodiscard]] std::unique_ptr<core::http::HttpClient> Trusting(CertificateEndpoint trusted) const;

    [[nodiscard]] CertificateLog& Certificates() const noexcept { return tls_.Certificates; }

private:
    [[nodiscard]] core::http::HttpClientOptions Options(std::optional<CertificateEndpoint> trusted) const;

    ProbeTls tls_;
    std::unique_ptr<core::http::HttpClient> shared_;
};

}  // namespace wrenhold::ondrel
