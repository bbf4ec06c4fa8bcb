#include "engine/probes/url/ProbeHttpClients.h"

#include "engine/probes/url/HttpAddress.h"
#include "engine/project/OndrelException.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace wrenhold::ondrel {

namespace {

// Connections beyond one per server: several checks of one server at once, redirects, and the
// other probes' requests (domain look-ups, cloud services).
constexpr std::size_t SpareConnections = 16;

}  // namespace

ProbeHttpClients::ProbeHttpClients(ProbeTls tls)
    : tls_(std::move(tls)),
      shared_(std::make_unique<core::http::HttpClient>([this] {
          core::http::HttpClientOptions options = Options();
          options.ValidateCertificate = [&log = tls_.Certificates](const core::http::TlsHandshake& handshake) {
              return log.Validate(handshake);
          };
          return options;
      }())),
      trusted_([this] { return Options(); }, tls_.Certificates) {}

core::http::HttpClientOptions ProbeHttpClients::Options() const {
    core::http::HttpClientOptions options;
    options.MaxConnectionLifetime = std::chrono::minutes(5);
    options.CaFile = tls_.CaFile;
    options.Roots = tls_.Roots;
    return options;
}

std::size_t ProbeHttpClients::KeptConnectionsFor(std::size_t servers) noexcept {
    return std::clamp(servers + SpareConnections, core::http::DefaultKeptConnections, MostKeptConnections);
}

void ProbeHttpClients::KeepConnectionsFor(const std::vector<OndrelMonitor>& monitors) {
    // Each scheme, host and port has connections of its own; monitors that trust their server's
    // certificate use their server's trusted client instead.
    std::set<std::tuple<std::string, std::string, std::uint16_t>> servers;
    for (const OndrelMonitor& monitor : monitors) {
        if (monitor.Kind != OndrelKind::Url || monitor.TrustCertificate) {
            continue;
        }
        try {
            HttpOrigin origin = HttpAddress::OriginOf(HttpAddress::Absolute(monitor.Address));
            servers.emplace(std::move(origin.Scheme), std::move(origin.Host), origin.Port);
        } catch (const OndrelException&) {
            // An address that cannot be asked needs no connection; its check says why.
        }
    }
    shared_->KeepConnections(KeptConnectionsFor(servers.size()));
}

}  // namespace wrenhold::ondrel
