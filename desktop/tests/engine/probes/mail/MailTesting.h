#pragma once

#include "engine/probes/mail/MailProbe.h"
#include "engine/project/OndrelMonitor.h"
#include "engine/project/OndrelSecrets.h"
#include "engine/project/ProbeResult.h"
#include "support/MemorySecretStore.h"

#include <cstdint>
#include <optional>
#include <regex>
#include <string>

namespace wrenhold::ondrel::testing {

// A mail monitor of a server on 127.0.0.1.
inline OndrelMonitor MailMonitor(std::string protocol, std::int32_t port, OndrelSecurity security,
                                 std::optional<std::string> user = std::nullopt,
                                 std::optional<std::string> to = std::nullopt) {
    return OndrelMonitor{.Name = "Mail " + protocol,
                         .Kind = OndrelKind::Mail,
                         .Address = "127.0.0.1",
                         .Port = port,
                         .Protocol = std::move(protocol),
                         .Security = security,
                         .User = std::move(user),
                         .To = std::move(to)};
}

// The summary with the response time replaced by "{ms}", so that it compares exactly.
inline std::string WithoutTime(const std::string& summary) {
    static const std::regex time(" in [0-9,]+ ms");
    return std::regex_replace(summary, time, " in {ms}");
}

// A secret store holding monitors' passwords, and the probe that reads it.
class MailProbeRig {
public:
    explicit MailProbeRig(std::optional<std::filesystem::path> caFile = std::nullopt)
        : probe_(ProbeTls{.Certificates = log_, .CaFile = std::move(caFile)}, &secrets_,
                 [](const OndrelMonitor& monitor) { return "Save the password of " + monitor.Name + "."; }) {}

    void SavePassword(const OndrelMonitor& monitor, const std::string& password) {
        store_.Set(OndrelSecrets::Key(monitor.Name), password);
    }

    [[nodiscard]] MailProbe& Probe() noexcept { return probe_; }
    [[nodiscard]] const CertificateLog& Certificates() const noexcept { return log_; }

private:
    wrenhold::testing::MemorySecretStore store_;
    OndrelSecrets secrets_{store_};
    CertificateLog log_;
    MailProbe probe_;
};

}  // namespace wrenhold::ondrel::testing
