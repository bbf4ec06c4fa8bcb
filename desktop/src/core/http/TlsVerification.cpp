#include "core/http/TlsVerification.h"

#include "core/http/CertificateNames.h"
#include "core/http/CurlRoots.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <exception>

namespace wrenhold::core::http::detail {

namespace {

// The first chain problem of one verification; OpenSSL hands it to KeepGoing through the store
// context's extra data.
struct ChainFindings {
    int FirstError = X509_V_OK;
};

int FindingsIndex() {
    static const int index = X509_STORE_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// Notes each problem and lets verification go on, so that one pass finds the chain's state and the
// decision is left to the validator.
int KeepGoing(int ok, X509_STORE_CTX* store) {
    if (ok == 0) {
        auto* findings = static_cast<ChainFindings*>(X509_STORE_CTX_get_ex_data(store, FindingsIndex()));
        if (findings != nullptr && findings->FirstError == X509_V_OK) {
            findings->FirstError = X509_STORE_CTX_get_error(store);
        }
    }
    return 1;
}

std::string Der(X509* certificate) {
    const int length = i2d_X509(certificate, nullptr);
    if (length <= 0) {
        return {};
    }
    std::string der(static_cast<std::size_t>(length), '\0');
    auto* out = reinterpret_cast<unsigned char*>(der.data());
    i2d_X509(certificate, &out);
    return der;
}

std::string ChainWords(int error) {
    switch (error) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return "it has expired";
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return "it is not valid yet";
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return "it is self-signed and not trusted";
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return "its chain ends in a root that is not trusted";
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return "its issuer is not trusted";
    case X509_V_ERR_CERT_REVOKED:
        return "it has been revoked";
    default:
        return std::string("it is not trusted (") + X509_verify_cert_error_string(error) + ")";
    }
}

bool Decide(const TlsCheck& check, const TlsHandshake& handshake) {
    if (check.Validator == nullptr || !*check.Validator) {
        return handshake.Problems == CertificateProblems::None;
    }
    try {
        return (*check.Validator)(handshake);
    } catch (...) {
        return false;
    }
}

int VerifyOrThrow(X509_STORE_CTX* store, TlsCheck& check) {
    TlsHandshake handshake;
    handshake.Host = check.Host;
    handshake.Port = check.Port;
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(store)) {
        for (int i = 0; i < sk_X509_num(sent); ++i) {
            handshake.Chain.push_back(Der(sk_X509_value(sent, i)));
        }
    }
    if (handshake.Chain.empty() && leaf != nullptr) {
        handshake.Chain.push_back(Der(leaf));
    }

    int refusal = X509_V_OK;
    if (leaf == nullptr) {
        handshake.Problems = CertificateProblems::NotShown;
        refusal = X509_V_ERR_APPLICATION_VERIFICATION;
    } else {
        ChainFindings findings;
        X509_STORE_CTX_set_ex_data(store, FindingsIndex(), &findings);
        X509_STORE_CTX_set_verify_cb(store, KeepGoing);
        const int verified = X509_verify_cert(store);
        X509_STORE_CTX_set_ex_data(store, FindingsIndex(), nullptr);
        if (findings.FirstError == X509_V_OK && verified <= 0) {
            findings.FirstError = X509_STORE_CTX_get_error(store);
            if (findings.FirstError == X509_V_OK) {
                findings.FirstError = X509_V_ERR_UNSPECIFIED;
            }
        }
        if (findings.FirstError != X509_V_OK) {
            handshake.Problems = handshake.Problems | CertificateProblems::ChainErrors;
            handshake.ChainProblem = ChainWords(findings.FirstError);
            refusal = findings.FirstError;
        }
        if (!NamesHost(*leaf, check.Host)) {
            handshake.Problems = handshake.Problems | CertificateProblems::NameMismatch;
            if (refusal == X509_V_OK) {
                refusal = X509_V_ERR_HOSTNAME_MISMATCH;
            }
        }
    }

    const bool accepted = Decide(check, handshake);
    check.Seen = std::move(handshake);
    if (accepted) {
        // curl reads the verification result after the handshake; it must say that all is well.
        X509_STORE_CTX_set_error(store, X509_V_OK);
        return 1;
    }
    X509_STORE_CTX_set_error(store, refusal == X509_V_OK ? X509_V_ERR_APPLICATION_VERIFICATION : refusal);
    return 0;
}

// Where a connection's TLS context keeps the key of its check: a number, stored in the place of a
// pointer and never followed.
int KeyIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// The check of the transfer that opened the connection the handshake belongs to, while it runs.
TlsCheck* CheckOf(X509_STORE_CTX* store, const TlsChecks& registry) {
    const auto* ssl = static_cast<const SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    if (ssl == nullptr) {
        return nullptr;
    }
    const auto key = reinterpret_cast<std::uintptr_t>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), KeyIndex()));
    return registry.Find(key);
}

// Replaces OpenSSL's verification of the server's chain for one handshake.
int VerifyServer(X509_STORE_CTX* store, void* registry) {
    try {
        TlsCheck* check = CheckOf(store, *static_cast<const TlsChecks*>(registry));
        if (check == nullptr) {
            X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
            return 0;
        }
        return VerifyOrThrow(store, *check);
    } catch (...) {
        X509_STORE_CTX_set_error(store, X509_V_ERR_OUT_OF_MEM);
        return 0;
    }
}

}  // namespace

void TlsChecks::Add(TlsCheck& check) {
    check.Key = ++lastKey_;
    check.Registry = this;
    checks_.emplace(check.Key, &check);
}

void TlsChecks::Remove(const TlsCheck& check) noexcept { checks_.erase(check.Key); }

TlsCheck* TlsChecks::Find(std::uint64_t key) const noexcept {
    const auto found = checks_.find(key);
    return found == checks_.end() ? nullptr : found->second;
}

CURLcode InstallCertificateCheck(CURL* /*easy*/, void* sslContext, void* check) {
    auto* context = static_cast<SSL_CTX*>(sslContext);
    const auto& registered = *static_cast<const TlsCheck*>(check);
    if (registered.Registry == nullptr || KeyIndex() < 0 || !UseRoots(context, registered.Roots) ||
        SSL_CTX_set_ex_data(context, KeyIndex(), reinterpret_cast<void*>(static_cast<std::uintptr_t>(registered.Key))) != 1) {
        return CURLE_FAILED_INIT;
    }
    // A TLS 1.2 server may ask for a new handshake at any time, with the connection by then serving
    // another transfer; TLS 1.3 has no renegotiation.
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(context, &VerifyServer, registered.Registry);
    return CURLE_OK;
}

}  // namespace wrenhold::core::http::detail
