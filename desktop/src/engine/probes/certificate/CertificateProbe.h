#pragma once

#include "engine/probes/IOndrelProbe.h"
#include "engine/probes/tls/ProbeTls.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

namespace boost::asio::ssl {
class context;
}

namespace wrenhold::core::net {
class TrustStore;
}

namespace wrenhold::ondrel {

// Checks the TLS certificate a server presents: connects to the monitor's address and port, makes
// a TLS handshake that accepts any certificate so that it can look at it, and reports to whom and
// by whom it was issued, when it expires, the negotiated protocol and what is wrong with it. The
// address is the server name sent (unless it is an IP address) and the name the certificate must
// carry. Each certificate seen is recorded in the prober's certificate log under the address and
// port; the probe itself keeps nothing between checks.
class CertificateProbe final : public IOndrelProbe {
public:
    explicit CertificateProbe(ProbeTls tls);
    CertificateProbe(const CertificateProbe&) = delete;
    CertificateProbe& operator=(const CertificateProbe&) = delete;
    ~CertificateProbe() override;

    [[nodiscard]] boost::asio::awaitable<ProbeResult> CheckAsync(const OndrelMonitor& monitor,
                                                                 std::chrono::system_clock::time_point nowUtc,
                                                                 core::CancelToken cancel) override;

private:
    // Shared by every check: made once, never changed afterwards, so handshakes may use it at once.
    std::unique_ptr<boost::asio::ssl::context> context_;
    CertificateLog& certificates_;
    std::optional<std::filesystem::path> caFile_;
    core::net::TrustStore& roots_;
};

}  // namespace wrenhold::ondrel
