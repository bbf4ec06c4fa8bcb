#include "engine/probes/tls/CertificateLog.h"

#include "core/http/TestCertificates.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono_literals;
using core::http::CertificateProblems;
using core::http::TlsHandshake;
using core::http::testing::LeafSpec;
using core::http::testing::TestCertificateAuthority;
using Clock = std::chrono::system_clock;
using std::chrono::December;
using std::chrono::January;
using std::chrono::March;

using CertificatePtr = std::unique_ptr<X509, decltype(&X509_free)>;

CertificatePtr Read(const std::string& der) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    return CertificatePtr(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())), &X509_free);
}

// A self-signed certificate whose subject has only the given entries, for names without a
// common name.
CertificatePtr WithSubject(const std::vector<std::pair<std::string, std::string>>& entries) {
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    CertificatePtr certificate(X509_new(), &X509_free);
    X509_set_version(certificate.get(), 2);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    for (const auto& [field, value] : entries) {
        X509_NAME_add_entry_by_txt(name, field.c_str(), MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0);
    }
    X509_set_issuer_name(certificate.get(), name);
    X509_set_pubkey(certificate.get(), key.get());
    X509_sign(certificate.get(), key.get(), EVP_sha256());
    return certificate;
}

class CertificateLogTest : public ::testing::Test {
protected:
    static TlsHandshake Handshake(const std::string& host, std::uint16_t port, const std::string& der,
                                  CertificateProblems problems) {
        TlsHandshake handshake;
        handshake.Host = host;
        handshake.Port = port;
        if (!der.empty()) {
            handshake.Chain.push_back(der);
        }
        handshake.Problems = problems;
        return handshake;
    }

    TestCertificateAuthority authority_;
    std::string leaf_ = authority_.Issue(LeafSpec{.CommonName = "web.test", .DnsNames = {"web.test"}, .IpAddresses = {}}).CertificateDer;
    CertificateLog log_;
};

TEST_F(CertificateLogTest, AHandshakeWithoutProblemsIsAcceptedAndRecordedUnderItsHostAndPort) {
    EXPECT_TRUE(log_.Validate(Handshake("web.test", 443, leaf_, CertificateProblems::None)));

    const std::optional<SeenCertificate> seen = log_.Get("web.test", 443);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->Subject, "web.test");
    EXPECT_EQ(seen->Issuer, "Wrenhold Test Root");
    EXPECT_EQ(seen->Errors, CertificateProblems::None);
    const auto left = seen->NotAfter - Clock::now();
    EXPECT_GT(left, 23h);
    EXPECT_LE(left, 24h);
}

TEST_F(CertificateLogTest, ARecordBelongsToItsPortAlone) {
    ASSERT_TRUE(log_.Validate(Handshake("web.test", 443, leaf_, CertificateProblems::None)));

    EXPECT_FALSE(log_.Get("web.test", 8443));
    EXPECT_FALSE(log_.Get("web.test"));
    EXPECT_FALSE(log_.Get("other.test", 443));
}

TEST_F(CertificateLogTest, ARefusedHandshakeIsRecordedAndAcceptedOnlyForTheEndpointTrustedAnyway) {
    const TlsHandshake handshake = Handshake("web.test", 443, leaf_, CertificateProblems::ChainErrors);

    EXPECT_FALSE(log_.Validate(handshake));
    const std::optional<SeenCertificate> seen = log_.Get("web.test", 443);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->Errors, CertificateProblems::ChainErrors);

    EXPECT_TRUE(log_.Validate(handshake, CertificateEndpoint{"web.test", 443}));
    EXPECT_TRUE(log_.Validate(handshake, CertificateEndpoint{"WEB.Test", std::nullopt}));
    EXPECT_FALSE(log_.Validate(handshake, CertificateEndpoint{"web.test", 8443}));
    EXPECT_FALSE(log_.Validate(handshake, CertificateEndpoint{"other.test", 443}));
}

TEST_F(CertificateLogTest, AServerThatShowsNoCertificateLeavesNoRecordAndIsRefusedUnlessTrusted) {
    const TlsHandshake handshake = Handshake("web.test", 443, "", CertificateProblems::NotShown);

    EXPECT_FALSE(log_.Validate(handshake));
    EXPECT_FALSE(log_.Get("web.test", 443));
    EXPECT_TRUE(log_.Validate(handshake, CertificateEndpoint{"web.test", 443}));
}

TEST_F(CertificateLogTest, AHandshakeWithoutAHostIsRecordedNowhereAndRefusedWithProblems) {
    EXPECT_FALSE(log_.Validate(Handshake("", 443, leaf_, CertificateProblems::NameMismatch),
                               CertificateEndpoint{"", std::nullopt}));
    EXPECT_TRUE(log_.Validate(Handshake("", 443, leaf_, CertificateProblems::None)));
    EXPECT_FALSE(log_.Get("", 443));
}

TEST_F(CertificateLogTest, HostsDifferingOnlyInCaseShareOneRecord) {
    const std::string other = authority_.Issue(LeafSpec{.CommonName = "second", .DnsNames = {}, .IpAddresses = {}}).CertificateDer;
    ASSERT_TRUE(log_.Validate(Handshake("Web.Test", 443, leaf_, CertificateProblems::None)));
    ASSERT_TRUE(log_.Validate(Handshake("WEB.TEST", 443, other, CertificateProblems::None)));

    const std::optional<SeenCertificate> seen = log_.Get("web.test", 443);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->Subject, "second");
}

TEST_F(CertificateLogTest, AStreamOfTheProbesOwnIsRecordedFromItsCertificate) {
    const CertificatePtr certificate = Read(leaf_);
    ASSERT_TRUE(certificate);

    EXPECT_FALSE(log_.Validate("mail.test", 993, certificate.get(), CertificateProblems::NameMismatch));
    ASSERT_TRUE(log_.Get("mail.test", 993));
    EXPECT_EQ(log_.Get("mail.test", 993)->Subject, "web.test");
    EXPECT_TRUE(log_.Validate("mail.test", 993, certificate.get(), CertificateProblems::NameMismatch,
                              CertificateEndpoint{"mail.test", 993}));
    EXPECT_FALSE(log_.Validate("mail.test", 993, nullptr, CertificateProblems::NotShown));
}

TEST(CertificateDescribeTest, ASubjectWithoutASimpleNameIsDescribedByItsDistinguishedName) {
    const CertificatePtr certificate = WithSubject({{"C", "GB"}, {"L", "Leeds"}});

    const SeenCertificate seen = CertificateLog::Describe(*certificate, CertificateProblems::ChainErrors);

    EXPECT_EQ(seen.Subject, "L=Leeds, C=GB");
    EXPECT_EQ(seen.Issuer, "L=Leeds, C=GB");
    EXPECT_EQ(seen.Errors, CertificateProblems::ChainErrors);
}

TEST(CertificateDescribeTest, WithoutACommonNameTheOrganisationNamesTheSubject) {
    const CertificatePtr certificate = WithSubject({{"C", "GB"}, {"O", "Wrenhold Ltd"}});

    EXPECT_EQ(CertificateLog::Describe(*certificate, CertificateProblems::None).Subject, "Wrenhold Ltd");
}

TEST(CertificateDescribeTest, ABlankCommonNameCountsAsNone) {
    const CertificatePtr certificate = WithSubject({{"C", "GB"}, {"CN", "  "}});

    EXPECT_EQ(CertificateLog::Describe(*certificate, CertificateProblems::None).Subject, "CN=\\ \\ , C=GB");
}

TEST(CertificateDescribeTest, BytesThatAreNoCertificateAreRefused) {
    EXPECT_THROW((void)CertificateLog::Describe(std::string_view("not a certificate"), CertificateProblems::None),
                 std::invalid_argument);
}

TEST(CertificateDaysLeftTest, CountsWholeDaysRoundedDown) {
    const std::chrono::sys_seconds now = std::chrono::floor<std::chrono::seconds>(Clock::now());
    struct Case {
        std::chrono::seconds Offset;
        std::int32_t Days;
    };
    for (const Case& c : {Case{36h, 1}, Case{-1h, -1}, Case{0h, 0}, Case{23h, 0}, Case{24h, 1}, Case{-24h, -1},
                          Case{-25h, -2}, Case{24h * 400, 400}}) {
        EXPECT_EQ(CertificateLog::DaysLeft(now + c.Offset, now), c.Days) << c.Offset.count();
    }
}

TEST(CertificateDaysLeftTest, APartSecondOfNowCountsAgainstTheDaysLeft) {
    const std::chrono::sys_seconds notAfter = std::chrono::sys_days(2026y / March / 2);
    EXPECT_EQ(CertificateLog::DaysLeft(notAfter, notAfter - 24h), 1);
    EXPECT_EQ(CertificateLog::DaysLeft(notAfter, notAfter - 24h + 1ms), 0);
    EXPECT_EQ(CertificateLog::DaysLeft(notAfter, notAfter + 1ms), -1);
}

// Self-signed certificates are often made valid until the last day of the year 9999.
TEST(CertificateDaysLeftTest, ReachesTheYear9999) {
    const std::chrono::sys_seconds notAfter = std::chrono::sys_days(9999y / December / 31) + 23h + 59min + 59s;
    const Clock::time_point now = std::chrono::sys_days(2026y / January / 1) + 12h;
    const auto whole = (std::chrono::sys_days(9999y / December / 31) - std::chrono::sys_days(2026y / January / 1)).count();
    EXPECT_EQ(CertificateLog::DaysLeft(notAfter, now), whole);
}

TEST(CertificateProblemTest, NamesEachProblemInOrder) {
    struct Case {
        CertificateProblems Errors;
        std::optional<std::string> Words;
    };
    const Case cases[] = {
        {CertificateProblems::None, std::nullopt},
        {CertificateProblems::NameMismatch | CertificateProblems::ChainErrors,
         "The certificate is not valid: it is not for h, and it is not trusted, as its chain does not lead to a "
         "trusted root, or it has expired."},
        {CertificateProblems::NotShown, "The certificate is not valid: the server showed none."},
        {CertificateProblems::NameMismatch, "The certificate is not valid: it is not for h."},
        {CertificateProblems::NotShown | CertificateProblems::NameMismatch | CertificateProblems::ChainErrors,
         "The certificate is not valid: it is not for h, and it is not trusted, as its chain does not lead to a "
         "trusted root, or it has expired, and the server showed none."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CertificateLog::Problem(c.Errors, "h"), c.Words);
    }
}

// The problems of a stream of a probe's own, from OpenSSL's verification of the chain as such a
// stream reports it.
class CertificateProblemsOfTest : public ::testing::Test {
protected:
    long Verify(X509* leaf) const {
        const std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), &X509_STORE_free);
        const CertificatePtr root = Read(authority_.Root().CertificateDer);
        X509_STORE_add_cert(store.get(), root.get());
        const std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(),
                                                                                      &X509_STORE_CTX_free);
        X509_STORE_CTX_init(context.get(), store.get(), leaf, nullptr);
        return X509_verify_cert(context.get()) == 1 ? X509_V_OK : X509_STORE_CTX_get_error(context.get());
    }

    CertificateProblems ProblemsOf(const LeafSpec& spec, const char* host) const {
        const CertificatePtr leaf = Read(authority_.Issue(spec).CertificateDer);
        return CertificateLog::ProblemsOf(leaf.get(), Verify(leaf.get()), host);
    }

    TestCertificateAuthority authority_;
};

TEST_F(CertificateProblemsOfTest, TellsEachProblemApart) {
    const LeafSpec good{.CommonName = "web.test", .DnsNames = {"web.test"}, .IpAddresses = {"127.0.0.1"}};
    LeafSpec expired = good;
    expired.NotBefore = -48h;
    expired.NotAfter = -24h;
    LeafSpec selfSigned = good;
    selfSigned.SelfSigned = true;

    EXPECT_EQ(ProblemsOf(good, "web.test"), CertificateProblems::None);
    EXPECT_EQ(ProblemsOf(good, "WEB.test"), CertificateProblems::None);
    EXPECT_EQ(ProblemsOf(good, "127.0.0.1"), CertificateProblems::None);
    EXPECT_EQ(ProblemsOf(good, "other.test"), CertificateProblems::NameMismatch);
    EXPECT_EQ(ProblemsOf(expired, "web.test"), CertificateProblems::ChainErrors);
    EXPECT_EQ(ProblemsOf(selfSigned, "other.test"), CertificateProblems::ChainErrors | CertificateProblems::NameMismatch);
    EXPECT_EQ(CertificateLog::ProblemsOf(nullptr, X509_V_OK, "web.test"), CertificateProblems::NotShown);
}

TEST_F(CertificateProblemsOfTest, ANameMismatchReportedByTheStreamIsNoChainError) {
    const CertificatePtr leaf = Read(authority_.Issue(LeafSpec{.CommonName = "web.test", .DnsNames = {"web.test"}, .IpAddresses = {}}).CertificateDer);
    EXPECT_EQ(CertificateLog::ProblemsOf(leaf.get(), X509_V_ERR_HOSTNAME_MISMATCH, "other.test"),
              CertificateProblems::NameMismatch);
}

}  // namespace
}  // namespace wrenhold::ondrel
