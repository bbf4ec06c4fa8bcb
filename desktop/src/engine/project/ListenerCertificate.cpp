#include "engine/project/ListenerCertificate.h"

#include "core/crypto/Sha256.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace wrenhold::ondrel {

namespace {

struct BioFree {
    void operator()(BIO* bio) const noexcept { BIO_free(bio); }
};
struct X509Free {
    void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};

}  // namespace

std::string ListenerCertificate::Fingerprint(std::span<const unsigned char> der) {
    return core::ToHex(core::Sha256(der), true, ":");
}

std::string ListenerCertificate::FingerprintOfPem(std::string_view pem) {
    const std::invalid_argument none("The file holds no PEM certificate.");
    if (pem.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw none;
    const std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) throw std::bad_alloc();
    const std::unique_ptr<X509, X509Free> certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!certificate) {
        // The failed read leaves its reasons on this thread's error queue, where later calls would meet them.
        ERR_clear_error();
        throw none;
    }
    const int length = i2d_X509(certificate.get(), nullptr);
    if (length <= 0) throw none;
    std::vector<unsigned char> der(static_cast<std::size_t>(length));
    unsigned char* out = der.data();
    if (i2d_X509(certificate.get(), &out) != length) throw none;
    return Fingerprint(der);
}

}  // namespace wrenhold::ondrel
