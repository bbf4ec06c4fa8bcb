#include "core/http/TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace wrenhold::core::http::testing {

namespace {

using Key = std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)>;
using Certificate = std::unique_ptr<X509, void (*)(X509*)>;

void Check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("OpenSSL could not ") + what);
    }
}

Key NewKey() {
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    Check(key != nullptr, "make a key");
    return key;
}

long Seconds(std::chrono::seconds value) { return static_cast<long>(value.count()); }

void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    Check(extension != nullptr, "make an extension");
    const int added = X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
    Check(added == 1, "add an extension");
}

Certificate NewCertificate(const std::string& commonName, EVP_PKEY* key, std::chrono::seconds notBefore,
                           std::chrono::seconds notAfter) {
    static std::atomic<long> serial{1};
    Certificate certificate(X509_new(), X509_free);
    Check(certificate != nullptr, "make a certificate");
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial++);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), Seconds(notBefore));
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), Seconds(notAfter));
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    Check(X509_set_pubkey(certificate.get(), key) == 1, "set a public key");
    return certificate;
}

std::string Pem(X509* certificate) {
    std::unique_ptr<BIO, int (*)(BIO*)> bio(BIO_new(BIO_s_mem()), BIO_free);
    Check(PEM_write_bio_X509(bio.get(), certificate) == 1, "write a certificate");
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

std::string Pem(EVP_PKEY* key) {
    std::unique_ptr<BIO, int (*)(BIO*)> bio(BIO_new(BIO_s_mem()), BIO_free);
    Check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "write a key");
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

std::string Der(X509* certificate) {
    const int length = i2d_X509(certificate, nullptr);
    Check(length > 0, "encode a certificate");
    std::string der(static_cast<std::size_t>(length), '\0');
    auto* out = reinterpret_cast<unsigned char*>(der.data());
    i2d_X509(certificate, &out);
    return der;
}

TestIdentity IdentityOf(X509* certificate, EVP_PKEY* key) {
    return TestIdentity{Pem(certificate), Pem(key), Der(certificate)};
}

}  // namespace

struct TestCertificateAuthority::State {
    Key RootKey = NewKey();
    Certificate RootCertificate{nullptr, X509_free};
    TestIdentity Root;
};

TestCertificateAuthority::TestCertificateAuthority() : state_(std::make_unique<State>()) {
    state_->RootCertificate = NewCertificate("Wrenhold Test Root", state_->RootKey.get(), -std::chrono::hours(1),
                                             std::chrono::hours(24 * 30));
    X509* root = state_->RootCertificate.get();
    X509_set_issuer_name(root, X509_get_subject_name(root));
    AddExtension(root, root, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(root, root, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(root, root, NID_subject_key_identifier, "hash");
    Check(X509_sign(root, state_->RootKey.get(), EVP_sha256()) > 0, "sign the root");
    state_->Root = IdentityOf(root, state_->RootKey.get());
}

TestCertificateAuthority::~TestCertificateAuthority() = default;

const TestIdentity& TestCertificateAuthority::Root() const noexcept { return state_->Root; }

TestIdentity TestCertificateAuthority::Issue(const LeafSpec& spec) const {
    const Key key = NewKey();
    const Certificate certificate = NewCertificate(spec.CommonName, key.get(), spec.NotBefore, spec.NotAfter);
    X509* leaf = certificate.get();
    X509* issuer = spec.SelfSigned ? leaf : state_->RootCertificate.get();
    X509_set_issuer_name(leaf, X509_get_subject_name(issuer));
    std::string names;
    for (const std::string& dns : spec.DnsNames) {
        names += (names.empty() ? "DNS:" : ",DNS:") + dns;
    }
    for (const std::string& ip : spec.IpAddresses) {
        names += (names.empty() ? "IP:" : ",IP:") + ip;
    }
    if (!names.empty()) {
        AddExtension(leaf, issuer, NID_subject_alt_name, names);
    }
    AddExtension(leaf, issuer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(leaf, issuer, NID_ext_key_usage, "serverAuth");
    if (!spec.SelfSigned) {
        AddExtension(leaf, issuer, NID_authority_key_identifier, "keyid:always");
    }
    EVP_PKEY* signer = spec.SelfSigned ? key.get() : state_->RootKey.get();
    Check(X509_sign(leaf, signer, EVP_sha256()) > 0, "sign a certificate");
    return IdentityOf(leaf, key.get());
}

TrustedTestRoot::TrustedTestRoot() {
    std::ofstream(CaFile()) << authority_.Root().CertificatePem;
}

}  // namespace wrenhold::core::http::testing
