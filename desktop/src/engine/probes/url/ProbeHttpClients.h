#pragma once

#include "core/http/HttpClient.h"
#include "engine/probes/tls/ProbeTls.h"
#include "engine/probes/url/TrustedClients.h"
#include "engine/project/OndrelMonitor.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace wrenhold::ondrel {

// The HTTP clients of one prober's probes. Every handshake they make is recorded in the prober's
// certificate log.
//
// The shared client, with its one connection pool, serves every request that trusts no
// certificate beyond the usual rules. A monitor that trusts its server's certificate anyway is
// served by that server's trusted client (see TrustedClients): its connections, opened under that
// trust, never return to the shared pool, so no other monitor's request can ride on a connection
// whose certificate only the monitors that trust it accepted.
class ProbeHttpClients {
public:
    explicit ProbeHttpClients(ProbeTls tls);
    ProbeHttpClients(const ProbeHttpClients&) = delete;
    ProbeHttpClients& operator=(const ProbeHttpClients&) = delete;

    [[nodiscard]] core::http::HttpClient& Shared() noexcept { return *shared_; }

    [[nodiscard]] TrustedClients& Trusted() noexcept { return trusted_; }

    [[nodiscard]] CertificateLog& Certificates() const noexcept { return tls_.Certificates; }

    // Sizes the shared pool for a project's monitors: one idle connection for every server their
    // url checks ask (up to MostKeptConnections), so that the next round of checks finds each one
    // open rather than making every connection and handshake again.
    void KeepConnectionsFor(const std::vector<OndrelMonitor>& monitors);

    // How many connections the shared pool keeps for this many servers.
    [[nodiscard]] static std::size_t KeptConnectionsFor(std::size_t servers) noexcept;

    // Idle connections each hold a file descriptor; with the usual limit of 1024 per process,
    // this leaves room for everything else the program opens.
    static constexpr std::size_t MostKeptConnections = 500;

private:
    [[nodiscard]] core::http::HttpClientOptions Options() const;

    ProbeTls tls_;
    std::unique_ptr<core::http::HttpClient> shared_;
    TrustedClients trusted_;
};

}  // namespace wrenhold::ondrel
