#pragma once

#include "engine/probes/IOndrelProbe.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

namespace boost::asio::ssl {
class context;
}

namespace wrenhold::ondrel {

// Checks the TLS certificate a server presents: connects to the monitor's address and port, makes
// a TLS handshake that accepts any certificate so that it can look at it, and reports to whom and
// by whom it was issued, when it expires, the negotiated protocol and what is wrong with it. The
// address is the server name sent (unless it is an IP address) and the name the certificate must
// carry. Each check keeps its certificate to itself; the probe keeps nothing between checks.
class CertificateProbe final : public IOndrelProbe {
public:
    // `caFile`: a PEM file of the only roots to trust instead of the system's store.
    explicit CertificateProbe(std::optional<std::filesystem::path> caFile = std::nullopt);
    CertificateProbe(const CertificateProbe&) = delete;
    CertificateProbe& operator=(const CertificateProbe&) = delete;
    ~CertificateProbe() override;

    [[nodiscard]] boost::asio::awaitable<ProbeResult> CheckAsync(const OndrelMonitor& monitor,
                                                                 std::chrono::system_clock::time_point nowUtc,
                                                                 core::CancelToken cancel) override;

private:
    // Shared by every check: made once, never changed afterwards, so handshakes may use it at once.
    std::unique_ptr<boost::asio::ssl::context> context_;
};

}  // namespace wrenhold::ondrel
