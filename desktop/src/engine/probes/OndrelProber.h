#pragma once

#include "core/runtime/CancelToken.h"
#include "core/secrets/ISecretStore.h"
#include "core/secrets/SecretScope.h"
#include "engine/probes/IOndrelProbe.h"
#include "engine/probes/aws/AwsCredentials.h"
#include "engine/probes/aws/AzureCredentials.h"
#include "engine/probes/domain/RdapBase.h"
#include "engine/probes/snmp/SnmpCredentials.h"
#include "engine/probes/tls/CertificateLog.h"
#include "engine/probes/url/ProbeHttpClients.h"
#include "engine/project/OndrelCheck.h"
#include "engine/project/OndrelMonitor.h"
#include "engine/project/OndrelSecrets.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::core {
class Runtime;
}

namespace wrenhold::core::net {
class TrustStore;
}

namespace wrenhold::ondrel {

struct OndrelProberOptions {
    // The current UTC time; the system clock when empty.
    std::function<std::chrono::system_clock::time_point()> Clock;
    // Where domain look-ups start; the desktop passes RdapBaseFromEnvironment().
    std::string RdapBase{DefaultRdapBase};
    // The secret store the probes read monitor passwords from, or none (no password is ever
    // found). Must outlive the prober.
    core::ISecretStore* Store = nullptr;
    // The project and record the probes' reads of those secrets are checked against; none (the
    // collector's) lets every monitor have the secrets saved under its name.
    core::SecretScope SecretScope{};
    // The project file's name without its folder, and the collector service's name, for the
    // command that a missing password's hint shows; none leaves them out.
    std::optional<std::string> ProjectFile;
    std::optional<std::string> Service;
    // The only roots that every TLS connection of the probes trusts instead of the system's, or none.
    std::optional<std::filesystem::path> CaFile;
    // Where the roots of every TLS connection are read and kept; the process's store when none. For
    // tests; it must outlive the prober.
    core::net::TrustStore* Roots = nullptr;
    // The community snmp monitors over v2c sign in with when none is saved for them.
    std::string SnmpCommunity{DefaultCommunity};
    // Signs azure monitors in; none (as in the desktop) makes every azure check say that Azure is not offered.
    AzureCredentialFactory AzureCredentials{};
    // The one address Resource Manager is asked at instead of Azure's own, or none. For tests.
    std::optional<std::string> AzureEndpoint{};
    // Signs aws monitors in; none (as in the desktop) makes every aws check say that AWS is not offered.
    AwsCredentialFactory AwsCredentials{};
    // The one address every AWS service is asked at instead of AWS's own hosts, or none. For tests.
    std::optional<std::string> AwsEndpoint{};
};

// Checks monitors of one project now: picks the probe of the monitor's kind, runs it under the
// monitor's time limit and makes the check of what it found. One prober serves every check of its
// project, any number at once; its probes and their one HTTP connection pool are made once and
// shared. It has no timer and stores nothing.
//
// Destroying the prober ends the HTTP requests still under way; do so before the runtime their
// checks run on.
class OndrelProber {
public:
    // The probes' blocking library calls (SSH sign-ins) run on the runtime's blocking pool; it must
    // outlive the prober.
    explicit OndrelProber(core::Runtime& runtime, OndrelProberOptions options = {});
    OndrelProber(const OndrelProber&) = delete;
    OndrelProber& operator=(const OndrelProber&) = delete;
    ~OndrelProber();

    // The check of the monitor, taken at the clock's current time. A probe that does not answer
    // within the monitor's TimeoutSeconds gives a check that is down with "Timed out."; any
    // other failure a failed check with the reason. Only the caller's own cancellation ends the
    // task with OperationCanceledException, and no check is made once it came. Every text of the
    // check is held to CheckTextBounds.
    [[nodiscard]] boost::asio::awaitable<OndrelCheck> CheckAsync(OndrelMonitor monitor, core::CancelToken cancel);

    // Keeps an idle HTTP connection for every server the monitors' checks ask, up to a bound, so
    // that checking them again reuses the connections. Call it again when the monitors change.
    void KeepConnectionsFor(const std::vector<OndrelMonitor>& monitors);

private:
    static constexpr std::size_t KindCount = static_cast<std::size_t>(OndrelKind::Aws) + 1;

    void Add(OndrelKind kind, std::unique_ptr<IOndrelProbe> probe);

    [[nodiscard]] boost::asio::awaitable<ProbeResult> ProbeAsync(const OndrelMonitor& monitor,
                                                                 std::chrono::system_clock::time_point nowUtc,
                                                                 core::CancelToken cancel);

    std::function<std::chrono::system_clock::time_point()> clock_;
    std::optional<OndrelSecrets> secrets_;
    CertificateLog certificates_;
    ProbeHttpClients clients_;
    // One probe per kind, by the kind's number; empty for a kind this build cannot check.
    std::array<std::unique_ptr<IOndrelProbe>, KindCount> probes_;
};

}  // namespace wrenhold::ondrel
