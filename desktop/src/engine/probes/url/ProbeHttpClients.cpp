#include "engine/probes/url/ProbeHttpClients.h"

#include <chrono>
#include <utility>

namespace wrenhold::ondrel {

ProbeHttpClients::ProbeHttpClients(ProbeTls tls)
    : tls_(std::move(tls)),
      shared_(std::make_unique<core::http::HttpClient>(Options(std::nullopt))) {}

std::unique_ptr<core::http::HttpClient> ProbeHttpClients::Trusting(CertificateEndpoint trusted) const {
    return std::make_unique<core::http::HttpClient>(Options(std::move(trusted)));
}

core::http::HttpClientOptions ProbeHttpClients::Options(std::optional<CertificateEndpoint> trusted) const {
    core::http::HttpClientOptions options;
    options.MaxConnectionLifetime = std::chrono::minutes(5);
    options.CaFile = tls_.CaFile;
    options.Roots = tls_.Roots;
    options.ValidateCertificate = [&log = tls_.Certificates, trusted = std::move(trusted)](
                                      const core::http::TlsHandshake& handshake) {
        return log.Validate(handshake, trusted);
    };
    return options;
}

}  // namespace wrenhold::ondrel
