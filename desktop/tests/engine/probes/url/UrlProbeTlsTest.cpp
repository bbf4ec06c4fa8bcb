#include "engine/probes/ProberTesting.h"

#include "core/http/HttpTesting.h"
#include "core/http/TestCertificates.h"
#include "core/http/TestHttpServer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using core::http::testing::Answer;
using core::http::testing::LeafSpec;
using core::http::testing::ServerExchange;
using core::http::testing::TestHttpServer;
using monitor::HealthState;

const LeafSpec LocalLeaf{.CommonName = "localhost",
                         .DnsNames = {"localhost"},
                         .IpAddresses = {"127.0.0.1"},
                         .NotBefore = -1h,
                         .NotAfter = 24h * 10 + 1h};

LeafSpec Changed(LeafSpec spec, void (*change)(LeafSpec&)) {
    change(spec);
    return spec;
}

awaitable<void> Hello(ServerExchange& exchange) { co_await exchange.WriteAsync(Answer(200, "OK", "hello")); }

bool IsDate(const std::string& text) { return std::regex_match(text, std::regex(R"(\d{4}-\d{2}-\d{2})")); }

class UrlProbeTlsTest : public testing::ProberTest {};

TEST_F(UrlProbeTlsTest, AGoodCertificatesExpiryIsReported) {
    TestHttpServer server(Hello, root_.Authority().Issue(LocalLeaf));

    const OndrelCheck check = Check(Url(server.Url("/", "localhost")));

    EXPECT_TRUE(check.Up) << check.Summary;
    EXPECT_EQ(check.DaysLeft, 10);
    // Ten days left is inside the 30 days of warning.
    EXPECT_EQ(check.State, HealthState::Warning);
    const std::string expires = Detail(check, "Certificate expires").value_or("");
    EXPECT_TRUE(IsDate(expires.substr(0, 10))) << expires;
    EXPECT_EQ(expires.substr(10), ", in 10 days");
}

struct BadCertificateCase {
    const char* Name;
    LeafSpec Leaf;
    // The days left the certificate reports once it is trusted anyway.
    std::int32_t DaysLeft;
};

// Test names show the case's name.
void PrintTo(const BadCertificateCase& c, std::ostream* out) { *out << c.Name; }

class UrlProbeBadCertificateTest : public testing::ProberTest, public ::testing::WithParamInterface<BadCertificateCase> {};

TEST_P(UrlProbeBadCertificateTest, IsRefusedUnlessTheMonitorTrustsItsCertificate) {
    const BadCertificateCase& c = GetParam();
    TestHttpServer server(Hello, root_.Authority().Issue(c.Leaf));
    OndrelMonitor monitor = Url(server.Url("/", "localhost"));

    const OndrelCheck refused = Check(monitor);
    EXPECT_FALSE(refused.Up);
    EXPECT_FALSE(refused.Failed());
    EXPECT_EQ(refused.Summary.rfind("Could not be reached. ", 0), 0u) << refused.Summary;
    EXPECT_NE(refused.Summary.find("certificate"), std::string::npos) << refused.Summary;
    EXPECT_FALSE(refused.DaysLeft);
    EXPECT_TRUE(server.Requests().empty());

    monitor.TrustCertificate = true;
    const OndrelCheck trusted = Check(monitor);
    EXPECT_TRUE(trusted.Up) << trusted.Summary;
    EXPECT_EQ(trusted.DaysLeft, c.DaysLeft);
    EXPECT_TRUE(Detail(trusted, "Certificate expires"));
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, UrlProbeBadCertificateTest,
    ::testing::Values(
        BadCertificateCase{"WrongName",
                           Changed(LocalLeaf, [](LeafSpec& s) { s.DnsNames = {"elsewhere.test"}; s.IpAddresses = {}; }),
                           10},
        BadCertificateCase{"Expired", Changed(LocalLeaf, [](LeafSpec& s) { s.NotBefore = -72h; s.NotAfter = -47h; }), -2},
        BadCertificateCase{"SelfSigned", Changed(LocalLeaf, [](LeafSpec& s) { s.SelfSigned = true; }), 10}),
    [](const ::testing::TestParamInfo<BadCertificateCase>& param) { return std::string(param.param.Name); });

TEST_F(UrlProbeTlsTest, ATrustedCertificateIsTrustedForThatMonitorsOwnChecksOnly) {
    TestHttpServer server(Hello, root_.Authority().Issue(Changed(LocalLeaf, [](LeafSpec& s) { s.SelfSigned = true; })));
    OndrelMonitor trusting = Url(server.Url("/", "localhost"), "Trusting");
    trusting.TrustCertificate = true;
    const OndrelMonitor other = Url(server.Url("/", "localhost"), "Other");

    ASSERT_TRUE(Check(trusting).Up);
    EXPECT_FALSE(Check(other).Up);

    // At the same time, too: the trusting check's connection is never lent to the other.
    auto first = core::http::testing::Spawn(runtime_, prober_.CheckAsync(trusting, {}));
    auto second = core::http::testing::Spawn(runtime_, prober_.CheckAsync(other, {}));
    EXPECT_TRUE(first.get().Up);
    const OndrelCheck refused = second.get();
    EXPECT_EQ(refused.Summary.rfind("Could not be reached. ", 0), 0u) << refused.Summary;
}

TEST_F(UrlProbeTlsTest, TrustDoesNotFollowARedirectToAnotherServer) {
    const LeafSpec selfSigned = Changed(LocalLeaf, [](LeafSpec& s) { s.SelfSigned = true; });
    TestHttpServer target(Hello, root_.Authority().Issue(selfSigned));
    TestHttpServer server(
        [&target](ServerExchange& exchange) -> awaitable<void> {
            const std::string answer = testing::AnswerWith(302, "Found", "Location", target.Url("/", "localhost"), "");
            co_await exchange.WriteAsync(answer);
        },
        root_.Authority().Issue(selfSigned));
    OndrelMonitor monitor = Url(server.Url("/", "localhost"));
    monitor.TrustCertificate = true;

    const OndrelCheck check = Check(monitor);

    EXPECT_FALSE(check.Up);
    EXPECT_EQ(check.Summary.rfind("Could not be reached. ", 0), 0u) << check.Summary;
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(target.Requests().empty());
}

TEST_F(UrlProbeTlsTest, ChecksOfATrustedCertificateShareTheirConnection) {
    TestHttpServer server(Hello, root_.Authority().Issue(Changed(LocalLeaf, [](LeafSpec& s) { s.SelfSigned = true; })));
    OndrelMonitor first = Url(server.Url("/", "localhost"), "First");
    first.TrustCertificate = true;
    OndrelMonitor second = Url(server.Url("/other", "LOCALHOST"), "Second");
    second.TrustCertificate = true;

    for (const OndrelMonitor& monitor : {first, first, second}) {
        const OndrelCheck check = Check(monitor);
        EXPECT_TRUE(check.Up) << check.Summary;
        EXPECT_EQ(check.DaysLeft, 10);
    }

    EXPECT_EQ(server.Accepts(), 1);
}

TEST_F(UrlProbeTlsTest, ATrustedChecksPooledConnectionNeverServesACheckThatDoesNotTrustIt) {
    TestHttpServer server(Hello, root_.Authority().Issue(Changed(LocalLeaf, [](LeafSpec& s) { s.SelfSigned = true; })));
    OndrelMonitor trusting = Url(server.Url("/", "localhost"), "Trusting");
    trusting.TrustCertificate = true;
    const OndrelMonitor other = Url(server.Url("/", "localhost"), "Other");

    ASSERT_TRUE(Check(trusting).Up);
    const OndrelCheck refused = Check(other);
    EXPECT_EQ(refused.Summary.rfind("Could not be reached. ", 0), 0u) << refused.Summary;
    EXPECT_NE(refused.Summary.find("certificate"), std::string::npos) << refused.Summary;
    EXPECT_TRUE(Check(trusting).Up);

    // The trusting checks shared one connection; the other made its own, which it refused.
    EXPECT_EQ(server.Accepts(), 2);
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(UrlProbeTlsTest, AChangedCertificateOfATrustedServerIsSeen) {
    const LeafSpec selfSigned = Changed(LocalLeaf, [](LeafSpec& s) { s.SelfSigned = true; });
    // Each answer ends its connection, so that every check shakes hands anew.
    TestHttpServer server(
        [](ServerExchange& exchange) -> awaitable<void> {
            exchange.CloseAfterwards();
            const std::string answer = testing::AnswerWith(200, "OK", "Connection", "close", "hello");
            co_await exchange.WriteAsync(answer);
        },
        root_.Authority().Issue(selfSigned));
    OndrelMonitor monitor = Url(server.Url("/", "localhost"));
    monitor.TrustCertificate = true;
    ASSERT_EQ(Check(monitor).DaysLeft, 10);

    server.ChangeIdentity(root_.Authority().Issue(Changed(selfSigned, [](LeafSpec& s) { s.NotAfter = 24h * 20 + 1h; })));
    const OndrelCheck renewed = Check(monitor);
    EXPECT_TRUE(renewed.Up) << renewed.Summary;
    EXPECT_EQ(renewed.DaysLeft, 20);

    server.ChangeIdentity(root_.Authority().Issue(Changed(selfSigned, [](LeafSpec& s) { s.NotAfter = 24h * 5 + 1h; })));
    const OndrelCheck again = Check(monitor);
    EXPECT_TRUE(again.Up) << again.Summary;
    EXPECT_EQ(again.DaysLeft, 5);
}

TEST_F(UrlProbeTlsTest, AServerTrustedByOneMonitorIsNotTrustedOnAnotherTrustedServersRedirect) {
    const LeafSpec selfSigned = Changed(LocalLeaf, [](LeafSpec& s) { s.SelfSigned = true; });
    TestHttpServer target(Hello, root_.Authority().Issue(selfSigned));
    TestHttpServer server(
        [&target](ServerExchange& exchange) -> awaitable<void> {
            const std::string answer = testing::AnswerWith(302, "Found", "Location", target.Url("/", "localhost"), "");
            co_await exchange.WriteAsync(answer);
        },
        root_.Authority().Issue(selfSigned));
    OndrelMonitor targetMonitor = Url(target.Url("/", "localhost"), "Target");
    targetMonitor.TrustCertificate = true;
    OndrelMonitor redirecting = Url(server.Url("/", "localhost"), "Redirecting");
    redirecting.TrustCertificate = true;

    // The target's trusted connection is pooled for the target's own monitor only.
    ASSERT_TRUE(Check(targetMonitor).Up);
    const OndrelCheck check = Check(redirecting);

    EXPECT_FALSE(check.Up);
    EXPECT_EQ(check.Summary.rfind("Could not be reached. ", 0), 0u) << check.Summary;
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(target.Requests().size(), 1u);
}

TEST_F(UrlProbeTlsTest, TheCertificateReportedIsTheOneOfTheAddressesOwnPort) {
    TestHttpServer longLived(Hello, root_.Authority().Issue(Changed(LocalLeaf, [](LeafSpec& s) { s.NotAfter = 24h * 300; })));
    TestHttpServer shortLived(Hello, root_.Authority().Issue(LocalLeaf));

    EXPECT_EQ(Check(Url(longLived.Url("/", "localhost"), "Long")).DaysLeft, 299);
    EXPECT_EQ(Check(Url(shortLived.Url("/", "localhost"), "Short")).DaysLeft, 10);
    EXPECT_EQ(Check(Url(longLived.Url("/again", "localhost"), "Long")).DaysLeft, 299);
}

}  // namespace
}  // namespace wrenhold::ondrel
