#pragma once

#include <openssl/types.h>

#include <string_view>

namespace wrenhold::core::http {

// Whether the certificate is made out to the host: an IP address must be among its addresses, a
// name must match one of its names, where a wildcard stands for a whole label only
// ("*.example.org"), as browsers and curl allow; "w*.example.org" could name hosts its owner never
// meant to. Every TLS connection of the program judges a certificate's name by this one rule.
[[nodiscard]] bool NamesHost(X509& certificate, std::string_view host);

}  // namespace wrenhold::core::http
