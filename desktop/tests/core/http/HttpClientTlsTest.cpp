#include "core/http/HttpClient.h"
#include "core/http/HttpException.h"

#include "core/http/HttpTesting.h"
#include "core/http/TestCertificates.h"
#include "core/http/TestHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::core::http {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using testing::Answer;
using testing::FetchAsync;
using testing::Get;
using testing::LeafSpec;
using testing::ServerExchange;
using testing::TestCertificateAuthority;
using testing::TrustedTestRoot;
using testing::TestHttpServer;
using testing::TestIdentity;

HttpClientOptions Options(CertificateValidator validator, std::optional<std::filesystem::path> caFile) {
    HttpClientOptions options;
    options.ValidateCertificate = std::move(validator);
    options.CaFile = std::move(caFile);
    return options;
}

awaitable<void> Hello(ServerExchange& exchange) { co_await exchange.WriteAsync(Answer(200, "OK", "hello")); }

// Remembers every handshake it is shown and answers as told.
class RecordingValidator {
public:
    explicit RecordingValidator(bool accept) : accept_(accept) {}

    CertificateValidator Callback() {
        return [this](const TlsHandshake& handshake) {
            const std::lock_guard lock(mutex_);
            seen_.push_back(handshake);
            return accept_;
        };
    }

    std::vector<TlsHandshake> Seen() {
        const std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    bool accept_;
    std::mutex mutex_;
    std::vector<TlsHandshake> seen_;
};

struct CertificateCase {
    const char* Name;
    LeafSpec Leaf;
    // The host the request names.
    const char* Host;
    CertificateProblems Problems;
    const char* ChainProblem;
    // The refusal's words after "The certificate of {host} was refused".
    const char* Refusal;
};

// Test names show the case's name.
void PrintTo(const CertificateCase& c, std::ostream* out) { *out << c.Name; }

const LeafSpec LocalLeaf{.CommonName = "localhost", .DnsNames = {"localhost"}, .IpAddresses = {"127.0.0.1"}};

LeafSpec With(LeafSpec spec, void (*change)(LeafSpec&)) {
    change(spec);
    return spec;
}

const CertificateCase Cases[] = {
    {"trusted", LocalLeaf, "localhost", CertificateProblems::None, "", "."},
    {"trusted by address", LocalLeaf, "127.0.0.1", CertificateProblems::None, "", "."},
    {"self-signed", With(LocalLeaf, [](LeafSpec& s) { s.SelfSigned = true; }), "localhost",
     CertificateProblems::ChainErrors, "it is self-signed and not trusted", ": it is self-signed and not trusted."},
    {"wrong name", With(LocalLeaf, [](LeafSpec& s) { s.DnsNames = {"other.test"}; s.IpAddresses = {}; s.CommonName = "other.test"; }),
     "localhost", CertificateProblems::NameMismatch, "", ": it is not for localhost."},
    {"name but not address", With(LocalLeaf, [](LeafSpec& s) { s.IpAddresses = {}; }), "127.0.0.1",
     CertificateProblems::NameMismatch, "", ": it is not for 127.0.0.1."},
    {"expired", With(LocalLeaf, [](LeafSpec& s) { s.NotBefore = -48h; s.NotAfter = -24h; }), "localhost",
     CertificateProblems::ChainErrors, "it has expired", ": it has expired."},
    {"not valid yet", With(LocalLeaf, [](LeafSpec& s) { s.NotBefore = 24h; s.NotAfter = 48h; }), "localhost",
     CertificateProblems::ChainErrors, "it is not valid yet", ": it is not valid yet."},
    {"wildcard for a whole label", With(LocalLeaf, [](LeafSpec& s) { s.DnsNames = {"*.app.localhost"}; }), "www.app.localhost",
     CertificateProblems::None, "", "."},
    {"wildcard for the start of a label", With(LocalLeaf, [](LeafSpec& s) { s.DnsNames = {"ww*.app.localhost"}; }),
     "www.app.localhost", CertificateProblems::NameMismatch, "", ": it is not for www.app.localhost."},
    {"wildcard for the end of a label", With(LocalLeaf, [](LeafSpec& s) { s.DnsNames = {"*ww.app.localhost"}; }),
     "www.app.localhost", CertificateProblems::NameMismatch, "", ": it is not for www.app.localhost."},
    {"wildcard inside a label", With(LocalLeaf, [](LeafSpec& s) { s.DnsNames = {"w*w.app.localhost"}; }),
     "www.app.localhost", CertificateProblems::NameMismatch, "", ": it is not for www.app.localhost."},
    {"expired with the wrong name",
     With(LocalLeaf, [](LeafSpec& s) { s.NotBefore = -48h; s.NotAfter = -24h; s.DnsNames = {"other.test"}; s.CommonName = "other.test"; }),
     "localhost", CertificateProblems::NameMismatch | CertificateProblems::ChainErrors, "it has expired",
     ": it is not for localhost, and it has expired."},
};

// One test root for all the tests here, trusted through a CA file of its own.
class TlsFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { root_ = std::make_unique<TrustedTestRoot>(); }
    static void TearDownTestSuite() { root_.reset(); }
    static std::filesystem::path CaFile() { return root_->CaFile(); }
    static const TestCertificateAuthority& Authority() { return root_->Authority(); }

    static inline std::unique_ptr<TrustedTestRoot> root_;
    Runtime runtime_;
};

class HttpClientTlsTest : public TlsFixture, public ::testing::WithParamInterface<CertificateCase> {};

TEST_P(HttpClientTlsTest, TheValidatorSeesTheHandshakeAndDecides) {
    const CertificateCase& c = GetParam();
    const TestIdentity leaf = Authority().Issue(c.Leaf);
    TestHttpServer server(Hello, leaf);
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "refused");
        RecordingValidator validator(accept);
        HttpClient client(Options(validator.Callback(), CaFile()));
        std::optional<HttpException> failure;
        try {
            EXPECT_EQ(runtime_.RunSync(FetchAsync(client, Get(server.Url("/", c.Host)))).Body.Bytes, "hello");
        } catch (const HttpException& e) {
            failure = e;
        }

        const std::vector<TlsHandshake> seen = validator.Seen();
        ASSERT_EQ(seen.size(), 1U);
        const TlsHandshake& handshake = seen.front();
        EXPECT_EQ(handshake.Host, c.Host);
        EXPECT_EQ(handshake.Port, server.Port());
        EXPECT_EQ(handshake.Certificate(), leaf.CertificateDer);
        EXPECT_EQ(handshake.Problems, c.Problems);
        EXPECT_EQ(handshake.ChainProblem, c.ChainProblem);

        ASSERT_EQ(failure.has_value(), !accept);
        if (failure) {
            EXPECT_EQ(failure->CurlCode(), 60);
            EXPECT_EQ(std::string(failure->what()), std::string("The certificate of ") + c.Host + " was refused" + c.Refusal);
            EXPECT_EQ(failure->RefusedHandshake(), handshake);
        }
    }
}

TEST_P(HttpClientTlsTest, WithoutAValidatorOnlyACertificateWithoutProblemsIsAccepted) {
    const CertificateCase& c = GetParam();
    TestHttpServer server(Hello, Authority().Issue(c.Leaf));
    HttpClient client(Options({}, CaFile()));
    try {
        EXPECT_EQ(runtime_.RunSync(FetchAsync(client, Get(server.Url("/", c.Host)))).Body.Bytes, "hello");
        EXPECT_EQ(c.Problems, CertificateProblems::None);
    } catch (const HttpException& e) {
        EXPECT_NE(c.Problems, CertificateProblems::None);
        EXPECT_EQ(std::string(e.what()), std::string("The certificate of ") + c.Host + " was refused" + c.Refusal);
        ASSERT_TRUE(e.RefusedHandshake());
        EXPECT_EQ(e.RefusedHandshake()->Problems, c.Problems);
    }
}

INSTANTIATE_TEST_SUITE_P(Certificates, HttpClientTlsTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<CertificateCase>& param) {
                             std::string name = param.param.Name;
                             std::erase_if(name, [](char ch) { return ch == ' ' || ch == '-'; });
                             return name;
                         });

class HttpClientTlsTrustTest : public TlsFixture {};

TEST_F(HttpClientTlsTrustTest, TheSystemStoreDoesNotTrustTheTestRoot) {
    TestHttpServer server(Hello, Authority().Issue(LocalLeaf));
    RecordingValidator validator(false);
    HttpClient client(Options(validator.Callback(), std::nullopt));
    EXPECT_THROW((void)runtime_.RunSync(FetchAsync(client, Get(server.Url("/", "localhost")))), HttpException);
    ASSERT_EQ(validator.Seen().size(), 1U);
    EXPECT_EQ(validator.Seen().front().Problems, CertificateProblems::ChainErrors);
    EXPECT_EQ(validator.Seen().front().ChainProblem, "its issuer is not trusted");
}

TEST_F(HttpClientTlsTrustTest, AReusedConnectionMakesNoNewHandshake) {
    TestHttpServer server(Hello, Authority().Issue(LocalLeaf));
    RecordingValidator validator(true);
    HttpClient client(Options(validator.Callback(), CaFile()));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(runtime_.RunSync(FetchAsync(client, Get(server.Url("/", "localhost")))).Body.Bytes, "hello");
    }
    EXPECT_EQ(server.Accepts(), 1);
    EXPECT_EQ(validator.Seen().size(), 1U);
}

TEST_F(HttpClientTlsTrustTest, EveryNewConnectionIsCheckedAgain) {
    TestHttpServer server(
        [](ServerExchange& exchange) -> awaitable<void> {
            exchange.CloseAfterwards();
            co_await Hello(exchange);
        },
        Authority().Issue(LocalLeaf));
    RecordingValidator validator(true);
    HttpClient client(Options(validator.Callback(), CaFile()));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(runtime_.RunSync(FetchAsync(client, Get(server.Url("/", "localhost")))).Body.Bytes, "hello");
    }
    EXPECT_EQ(server.Accepts(), 3);
    EXPECT_EQ(validator.Seen().size(), 3U);
}

TEST_F(HttpClientTlsTrustTest, AServerCannotRenegotiateAPooledConnection) {
    std::atomic<int> refusals{0};
    TestHttpServer server(
        [&](ServerExchange& exchange) -> awaitable<void> {
            if (exchange.NumberOnConnection() == 2) {
                try {
                    co_await exchange.RenegotiateAsync();
                } catch (const boost::system::system_error&) {
                    ++refusals;
                    throw;  // which ends the connection
                }
            }
            co_await Hello(exchange);
        },
        Authority().Issue(LocalLeaf), testing::ServerTlsVersions::UpToTls12);
    RecordingValidator validator(true);
    HttpClient client(Options(validator.Callback(), CaFile()));
    EXPECT_EQ(runtime_.RunSync(FetchAsync(client, Get(server.Url("/first", "localhost")))).Body.Bytes, "hello");
    // The request that opened the connection has ended. The next one takes the connection from the
    // pool, and the server asks it for a new handshake before it answers: the client refuses, the
    // server ends the connection, and curl sends the request again over a new one, with a check
    // of its own.
    EXPECT_EQ(runtime_.RunSync(FetchAsync(client, Get(server.Url("/second", "localhost")))).Body.Bytes, "hello");
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(server.Accepts(), 2);
    std::vector<std::string> targets;
    for (const testing::ServerRequest& request : server.Requests()) {
        targets.push_back(request.Target);
    }
    EXPECT_EQ(targets, (std::vector<std::string>{"/first", "/second", "/second"}));
    EXPECT_EQ(validator.Seen().size(), 2U);
}

TEST_F(HttpClientTlsTrustTest, AValidatorThatThrowsRefuses) {
    TestHttpServer server(Hello, Authority().Issue(LocalLeaf));
    HttpClient client(Options([](const TlsHandshake&) -> bool { throw std::runtime_error("broken"); }, CaFile()));
    try {
        (void)runtime_.RunSync(FetchAsync(client, Get(server.Url("/", "localhost"))));
        ADD_FAILURE() << "no exception";
    } catch (const HttpException& e) {
        EXPECT_EQ(e.CurlCode(), 60);
        EXPECT_STREQ(e.what(), "The certificate of localhost was refused.");
    }
}

}  // namespace
}  // namespace wrenhold::core::http
