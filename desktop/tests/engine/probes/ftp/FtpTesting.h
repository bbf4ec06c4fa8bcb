#pragma once

#include "core/runtime/Runtime.h"
#include "engine/probes/ftp/FtpProbe.h"
#include "engine/project/OndrelMonitor.h"
#include "engine/project/OndrelSecrets.h"
#include "support/MemorySecretStore.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::ondrel::testing {

// An ftp monitor of a server on 127.0.0.1.
inline OndrelMonitor FtpMonitor(std::string protocol, std::int32_t port, OndrelSecurity security,
                                std::optional<std::string> user = std::nullopt,
                                std::optional<std::string> path = std::nullopt) {
    return OndrelMonitor{.Name = "Files " + protocol,
                         .Kind = OndrelKind::Ftp,
                         .Address = "127.0.0.1",
                         .Port = port,
                         .Protocol = std::move(protocol),
                         .Security = security,
                         .User = std::move(user),
                         .Path = std::move(path)};
}

// A secret store holding monitors' passwords and keys, and the probe that reads it.
class FtpProbeRig {
public:
    explicit FtpProbeRig(core::Runtime& runtime, std::optional<std::filesystem::path> caFile = std::nullopt)
        : probe_(runtime, ProbeTls{.Certificates = log_, .CaFile = std::move(caFile)}, &secrets_,
                 [](const OndrelMonitor& monitor) { return "Save the password of " + monitor.Name + "."; }) {}

    void SavePassword(const OndrelMonitor& monitor, const std::string& password) {
        store_.Set(OndrelSecrets::Key(monitor.Name), password);
    }

    void SavePrivateKey(const OndrelMonitor& monitor, std::string_view keyText,
                        std::optional<std::string_view> passphrase) {
        secrets_.SetPrivateKey(monitor, keyText, passphrase);
    }

    [[nodiscard]] FtpProbe& Probe() noexcept { return probe_; }

private:
    wrenhold::testing::MemorySecretStore store_;
    OndrelSecrets secrets_{store_};
    CertificateLog log_;
    FtpProbe probe_;
};

}  // namespace wrenhold::ondrel::testing
