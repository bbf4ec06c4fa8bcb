#pragma once

#include "core/http/TlsHandshake.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace wrenhold::ondrel {

// A server's TLS certificate as a probe saw it during one handshake.
struct SeenCertificate {
    // The subject's common name (or other simple name); its full distinguished name when it has none.
    std::string Subject;
    // The issuer, named the same way.
    std::string Issuer;
    // The end of the certificate's validity, to the second. Certificates may be valid until the
    // year 9999, beyond what the system clock's nanoseconds can hold.
    std::chrono::sys_seconds NotAfter{};
    // What the TLS layer found wrong with it when it was seen.
    core::http::CertificateProblems Errors = core::http::CertificateProblems::None;

    friend bool operator==(const SeenCertificate&, const SeenCertificate&) = default;
};

// A host and, when the caller knows it, the port of a TLS connection.
struct CertificateEndpoint {
    std::string Host;
    // Absent: every port of the host.
    std::optional<std::uint16_t> Port;

    friend bool operator==(const CertificateEndpoint&, const CertificateEndpoint&) = default;
};

}  // namespace wrenhold::ondrel
