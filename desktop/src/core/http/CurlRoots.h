#pragma once

#include <curl/curl.h>

struct x509_store_st;

namespace wrenhold::core::http {

// Stops curl from reading roots of its own for a transfer: every new connection would read the
// whole bundle again. The transfer's SSL context hook gives each connection its roots instead (see
// UseRoots), from the process's trust store.
[[nodiscard]] CURLcode LeaveRootsToHook(CURL* easy) noexcept;

// Makes a connection's new TLS context verify the server's chain against the roots, with the
// verification flags curl sets on the roots it reads itself: the issuers in the roots are tried
// first, and a chain may end at any certificate of the roots, not only at a self-signed one. The
// context keeps its own reference to the roots. False when OpenSSL refused.
[[nodiscard]] bool UseRoots(void* sslContext, x509_store_st* roots) noexcept;

// A CURLOPT_SSL_CTX_FUNCTION for transfers that leave verification to curl: its data is the roots
// (an X509_STORE that outlives the transfer).
CURLcode InstallRoots(CURL* easy, void* sslContext, void* roots);

}  // namespace wrenhold::core::http
