#pragma once

#include "engine/probes/tls/CertificateLog.h"

#include <filesystem>
#include <optional>

namespace wrenhold::core::net {
class TrustStore;
}

namespace wrenhold::ondrel {

// What every TLS connection of one prober's probes shares, whatever carries it (the HTTP clients,
// a line connection, a bare handshake): the log in which each handshake's certificate is recorded
// under its host and port, and the roots that chains are verified against.
struct ProbeTls {
    // Must outlive every probe given it.
    CertificateLog& Certificates;
    // A PEM file of the only roots to trust instead of the system's store, or none.
    std::optional<std::filesystem::path> CaFile{};
    // Where the roots are read and kept; the process's store when none. Must outlive every probe
    // given it.
    core::net::TrustStore* Roots = nullptr;
};

}  // namespace wrenhold::ondrel
