#include "core/http/CertificateNames.h"

#include "core/net/IpAddress.h"

#include <openssl/x509v3.h>

#include <string>

namespace wrenhold::core::http {

bool NamesHost(X509& certificate, std::string_view host) {
    const std::string name(host);
    if (core::IsIpAddress(name)) {
        return X509_check_ip_asc(&certificate, name.c_str(), 0) == 1;
    }
    return X509_check_host(&certificate, name.data(), name.size(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS, nullptr) == 1;
}

}  // namespace wrenhold::core::http
