#pragma once

#include "core/http/TlsHandshake.h"
#include "engine/probes/tls/SeenCertificate.h"

#include <openssl/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace wrenhold::ondrel {

// The certificate last seen for each server, kept by one prober for all its checks, and the words
// every TLS probe uses for a certificate's facts and problems.
//
// Records are kept per host (compared ignoring case) and, where the caller gives one, per port, so
// that a check of one port never reports the certificate of a connection to another. A record is
// replaced whole by the next handshake with the same server and never removed.
//
// Certificate problems are accepted only for the endpoint that a validation is given as trusted
// anyway. Trust is passed with each validation rather than kept here, so that the monitor that
// trusts a certificate trusts it for its own connections only, never for another check's.
//
// Safe for concurrent use: handshakes of many checks record at once while checks read.
class CertificateLog {
public:
    CertificateLog() = default;
    CertificateLog(const CertificateLog&) = delete;
    CertificateLog& operator=(const CertificateLog&) = delete;

    // The validation hook of an HttpClient: records the handshake's certificate under its host and
    // port, then accepts when it has no problems or when its endpoint is the one trusted anyway.
    [[nodiscard]] bool Validate(const core::http::TlsHandshake& handshake,
                                const std::optional<CertificateEndpoint>& trustedAnyway = std::nullopt);

    // The same for a TLS stream of the probe's own (such as an Asio OpenSSL stream): `host` is the
    // server name the stream was opened for, `certificate` the server's certificate or null, and
    // `problems` what ProblemsOf found. Records nothing without a certificate or a host.
    [[nodiscard]] bool Validate(std::string_view host, std::optional<std::uint16_t> port, X509* certificate,
                                core::http::CertificateProblems problems,
                                const std::optional<CertificateEndpoint>& trustedAnyway = std::nullopt);

    // The certificate last recorded for exactly this host and port (or host without port).
    [[nodiscard]] std::optional<SeenCertificate> Get(std::string_view host,
                                                     std::optional<std::uint16_t> port = std::nullopt) const;

    // Facts of a certificate; throws std::invalid_argument for DER that is not a certificate.
    [[nodiscard]] static SeenCertificate Describe(const X509& certificate, core::http::CertificateProblems errors);
    [[nodiscard]] static SeenCertificate Describe(std::string_view der, core::http::CertificateProblems errors);

    // The problems of a handshake made by a TLS stream of the probe's own, from the server's
    // certificate (null when it showed none), OpenSSL's verification result of its chain
    // (SSL_get_verify_result) and the host that was asked for.
    [[nodiscard]] static core::http::CertificateProblems ProblemsOf(X509* certificate, long verifyResult,
                                                                     std::string_view host);

    // Whole days from nowUtc until notAfter, rounded down: a certificate that ends later today has
    // 0 days left, one that ended an hour ago -1.
    [[nodiscard]] static std::int32_t DaysLeft(std::chrono::sys_seconds notAfter,
                                               std::chrono::system_clock::time_point nowUtc);

    // "The certificate is not valid: ..." naming each problem, or none when there is none.
    [[nodiscard]] static std::optional<std::string> Problem(core::http::CertificateProblems errors,
                                                            std::string_view host);

    // Keeps the certificate as the one last seen for the host and port (or host without port), for
    // a probe that judges certificates itself rather than accepting or refusing them.
    void Record(std::string_view host, std::optional<std::uint16_t> port, SeenCertificate seen);

    // Whether an endpoint trusted anyway covers the host and port of a connection.
    [[nodiscard]] static bool Covers(const CertificateEndpoint& trusted, std::string_view host,
                                     std::optional<std::uint16_t> port);

private:
    using Key = std::pair<std::string, std::optional<std::uint16_t>>;

    [[nodiscard]] static bool Decide(std::string_view host, std::optional<std::uint16_t> port,
                                     core::http::CertificateProblems problems,
                                     const std::optional<CertificateEndpoint>& trustedAnyway);

    mutable std::shared_mutex mutex_;
    std::map<Key, SeenCertificate> seen_;
};

}  // namespace wrenhold::ondrel
