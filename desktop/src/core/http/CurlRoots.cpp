#include "core/http/CurlRoots.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace wrenhold::core::http {

CURLcode LeaveRootsToHook(CURL* easy) noexcept {
    const CURLcode file = curl_easy_setopt(easy, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    return file != CURLE_OK ? file : curl_easy_setopt(easy, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
}

bool UseRoots(void* sslContext, x509_store_st* roots) noexcept {
    auto* context = static_cast<SSL_CTX*>(sslContext);
    // The verification store, not the context's own store: curl changes that one after this hook.
    // What SSL_CTX_set1_verify_cert_store does, without the macro's C cast; the context takes a
    // reference of its own.
    return roots != nullptr && SSL_CTX_ctrl(context, SSL_CTRL_SET_VERIFY_CERT_STORE, 1, roots) == 1 &&
           X509_VERIFY_PARAM_set_flags(SSL_CTX_get0_param(context), X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN) == 1;
}

CURLcode InstallRoots(CURL* /*easy*/, void* sslContext, void* roots) {
    return UseRoots(sslContext, static_cast<x509_store_st*>(roots)) ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

}  // namespace wrenhold::core::http
