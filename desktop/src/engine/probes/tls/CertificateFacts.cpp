// How CertificateLog reads a certificate with OpenSSL: its names, its end of validity, and the
// problems of a handshake made by a TLS stream of a probe's own.
#include "engine/probes/tls/CertificateLog.h"

#include "core/http/CertificateNames.h"
#include "core/text/Text.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <array>
#include <ctime>
#include <memory>
#include <new>
#include <stdexcept>

namespace wrenhold::ondrel {

using core::http::CertificateProblems;

namespace {

// The text of the last entry of the name with the given attribute, as UTF-8, or empty.
std::string LastEntry(const X509_NAME& name, int nid) {
    int index = -1;
    int last = -1;
    while ((index = X509_NAME_get_index_by_NID(&name, nid, index)) >= 0) {
        last = index;
    }
    if (last < 0) {
        return {};
    }
    const ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(&name, last));
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, value);
    if (length < 0) {
        return {};
    }
    const std::unique_ptr<unsigned char, void (*)(void*)> owned(utf8, [](void* p) { OPENSSL_free(p); });
    return std::string(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
}

// The whole name, most specific part first, as "CN=name, O=maker, C=GB".
std::string DistinguishedName(const X509_NAME& name) {
    const std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
    if (!out) {
        throw std::bad_alloc();
    }
    constexpr unsigned long flags = ((XN_FLAG_RFC2253 & ~XN_FLAG_SEP_MASK) | XN_FLAG_SEP_CPLUS_SPC) & ~ASN1_STRFLGS_ESC_MSB;
    if (X509_NAME_print_ex(out.get(), &name, 0, flags | ASN1_STRFLGS_UTF8_CONVERT) < 0) {
        return {};
    }
    char* data = nullptr;
    const long length = BIO_get_mem_data(out.get(), &data);
    return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}

// The common name, or else the most telling other name a certificate's owner is known by (the
// organisational unit, the organisation, the mail address); the whole name when it has none.
std::string SimpleName(const X509_NAME* name) {
    if (name == nullptr) {
        return {};
    }
    for (const int nid : std::array{NID_commonName, NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress}) {
        std::string simple = LastEntry(*name, nid);
        if (!text::IsBlank(simple)) {
            return simple;
        }
    }
    return DistinguishedName(*name);
}

std::chrono::sys_seconds Utc(const ASN1_TIME* time) {
    std::tm parts{};
    if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) {
        return {};
    }
    return std::chrono::sys_seconds(std::chrono::seconds(timegm(&parts)));
}

}  // namespace

SeenCertificate CertificateLog::Describe(const X509& certificate, CertificateProblems errors) {
    return SeenCertificate{
        .Subject = SimpleName(X509_get_subject_name(&certificate)),
        .Issuer = SimpleName(X509_get_issuer_name(&certificate)),
        .NotAfter = Utc(X509_get0_notAfter(&certificate)),
        .Errors = errors,
    };
}

SeenCertificate CertificateLog::Describe(std::string_view der, CertificateProblems errors) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(
        d2i_X509(nullptr, &bytes, static_cast<long>(der.size())), &X509_free);
    if (!certificate) {
        throw std::invalid_argument("The server's certificate could not be read.");
    }
    return Describe(*certificate, errors);
}

CertificateProblems CertificateLog::ProblemsOf(X509* certificate, long verifyResult, std::string_view host) {
    if (certificate == nullptr) {
        return CertificateProblems::NotShown;
    }
    CertificateProblems problems = CertificateProblems::None;
    if (verifyResult != X509_V_OK && verifyResult != X509_V_ERR_HOSTNAME_MISMATCH &&
        verifyResult != X509_V_ERR_IP_ADDRESS_MISMATCH) {
        problems = problems | CertificateProblems::ChainErrors;
    }
    if (!core::http::NamesHost(*certificate, host)) {
        problems = problems | CertificateProblems::NameMismatch;
    }
    return problems;
}

}  // namespace wrenhold::ondrel
