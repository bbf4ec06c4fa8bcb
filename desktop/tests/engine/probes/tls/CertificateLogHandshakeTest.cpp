#include "engine/probes/tls/CertificateLog.h"

#include "core/http/HttpClient.h"
#include "core/http/HttpException.h"
#include "core/http/HttpTesting.h"
#include "core/http/TestCertificates.h"
#include "core/http/TestHttpServer.h"
#include "core/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono_literals;
using core::http::CertificateProblems;
using core::http::HttpClient;
using core::http::HttpClientOptions;
using core::http::HttpException;
using core::http::TlsHandshake;
using core::http::testing::Answer;
using core::http::testing::Get;
using core::http::testing::LeafSpec;
using core::http::testing::ServerExchange;
using core::http::testing::StatusAsync;
using core::http::testing::TestHttpServer;
using core::http::testing::TrustedTestRoot;

boost::asio::awaitable<void> Hello(ServerExchange& exchange) { co_await exchange.WriteAsync(Answer(200, "OK", "hi")); }

struct HandshakeCase {
    const char* Name;
    LeafSpec Leaf;
    CertificateProblems Problems;
};

// Test names show the case's name.
void PrintTo(const HandshakeCase& c, std::ostream* out) { *out << c.Name; }

const LeafSpec Good{.CommonName = "localhost", .DnsNames = {"localhost"}, .IpAddresses = {"127.0.0.1"}};

LeafSpec Changed(LeafSpec spec, void (*change)(LeafSpec&)) {
    change(spec);
    return spec;
}

// The prober's client feeds the log from every handshake, accepted or refused.
class CertificateLogHandshakeTest : public ::testing::TestWithParam<HandshakeCase> {
protected:
    HttpClientOptions Options(std::optional<CertificateEndpoint> trusted) {
        HttpClientOptions options;
        options.CaFile = root_.CaFile();
        options.ValidateCertificate = [this, trusted](const TlsHandshake& handshake) {
            return log_.Validate(handshake, trusted);
        };
        return options;
    }

    core::Runtime runtime_;
    TrustedTestRoot root_;
    CertificateLog log_;
};

TEST_P(CertificateLogHandshakeTest, RecordsTheCertificateAndRefusesItsProblemsUnlessTrusted) {
    const HandshakeCase& c = GetParam();
    TestHttpServer server(Hello, root_.Authority().Issue(c.Leaf));
    const std::string url = server.Url("/", "localhost");

    HttpClient plain(Options(std::nullopt));
    if (c.Problems == CertificateProblems::None) {
        EXPECT_EQ(runtime_.RunSync(StatusAsync(plain.SendAsync(Get(url), {}))), 200);
    } else {
        EXPECT_THROW((void)runtime_.RunSync(StatusAsync(plain.SendAsync(Get(url), {}))), HttpException);
    }
    const std::optional<SeenCertificate> seen = log_.Get("LOCALHOST", server.Port());
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->Subject, c.Leaf.CommonName);
    EXPECT_EQ(seen->Errors, c.Problems);

    HttpClient trusting(Options(CertificateEndpoint{"localhost", server.Port()}));
    EXPECT_EQ(runtime_.RunSync(StatusAsync(trusting.SendAsync(Get(url), {}))), 200);
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, CertificateLogHandshakeTest,
    ::testing::Values(
        HandshakeCase{"Good", Good, CertificateProblems::None},
        HandshakeCase{"WrongName", LeafSpec{.CommonName = "elsewhere", .DnsNames = {"elsewhere.test"}, .IpAddresses = {}},
                      CertificateProblems::NameMismatch},
        HandshakeCase{"Expired", Changed(Good, [](LeafSpec& s) { s.NotBefore = -48h; s.NotAfter = -24h; }),
                      CertificateProblems::ChainErrors},
        HandshakeCase{"SelfSigned", Changed(Good, [](LeafSpec& s) { s.SelfSigned = true; }),
                      CertificateProblems::ChainErrors}),
    [](const ::testing::TestParamInfo<HandshakeCase>& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace wrenhold::ondrel
