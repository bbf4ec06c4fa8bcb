#pragma once

#include "core/http/TlsHandshake.h"

#include <curl/curl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

struct x509_store_st;

namespace wrenhold::core::http::detail {

class TlsChecks;

// The certificate check of one transfer's connections, touched only by the engine thread.
struct TlsCheck {
    // The host of the address, without IPv6 brackets, and its port.
    std::string Host;
    std::uint16_t Port = 0;
    // The client's validator; empty accepts exactly the certificates without problems.
    const CertificateValidator* Validator = nullptr;
    // The roots that chains are verified against, held by the transfer.
    x509_store_st* Roots = nullptr;
    // The last handshake the check saw, accepted or refused.
    std::optional<TlsHandshake> Seen;
    // Where the check is registered and under which key, while its transfer runs.
    TlsChecks* Registry = nullptr;
    std::uint64_t Key = 0;
};

// The certificate checks of the transfers that one engine runs, each under a key never used twice.
//
// A connection outlives the transfer that opened it: it waits in the pool for the next transfer. So
// what a connection's TLS context keeps for its certificate check is no pointer into a transfer but
// this registry, which the engine keeps for as long as its multi handle (and so every pooled
// connection) exists, and the key of the transfer that opened the connection. A check is found only
// while its transfer is attached to the multi handle: a key whose transfer has gone finds nothing,
// and the handshake is refused rather than checked against freed memory. Renegotiation, the one way
// for a handshake to happen on a connection after the transfer that opened it, is refused as well,
// so every check runs for the transfer that is making the connection.
//
// Touched only by the engine thread, which runs every handshake and every change here.
class TlsChecks {
public:
    // Registers the check under a new key, which it notes in the check.
    void Add(TlsCheck& check);
    void Remove(const TlsCheck& check) noexcept;
    [[nodiscard]] TlsCheck* Find(std::uint64_t key) const noexcept;

private:
    std::uint64_t lastKey_ = 0;
    std::unordered_map<std::uint64_t, TlsCheck*> checks_;
};

// The transfer's CURLOPT_SSL_CTX_FUNCTION, with its registered TlsCheck as its data (curl calls it
// only for that transfer, while it opens a connection): gives the new connection the check's roots,
// replaces OpenSSL's certificate verification by one that verifies the chain against them, checks the
// name itself, and lets the validator decide; and refuses renegotiation.
CURLcode InstallCertificateCheck(CURL* easy, void* sslContext, void* check);

}  // namespace wrenhold::core::http::detail
