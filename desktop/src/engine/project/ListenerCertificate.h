#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace wrenhold::ondrel {

// The collector listener's TLS certificate, as the agent install lines name it.
class ListenerCertificate {
public:
    // The SHA-256 digest of the certificate's DER encoding as upper-case hexadecimal pairs joined
    // by ":" (95 characters).
    [[nodiscard]] static std::string Fingerprint(std::span<const unsigned char> der);
    // The fingerprint of the first certificate in a PEM text. A text that holds none fails with
    // std::invalid_argument "The file holds no PEM certificate.".
    [[nodiscard]] static std::string FingerprintOfPem(std::string_view pem);
};

}  // namespace wrenhold::ondrel
