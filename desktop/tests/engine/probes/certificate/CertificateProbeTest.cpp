#include "engine/probes/certificate/CertificateProbe.h"

#include "core/http/TestCertificates.h"
#include "core/net/TrustStore.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/ExpiryWords.h"
#include "engine/probes/ProbeResultTesting.h"
#include "engine/probes/TcpTestServer.h"
#include "engine/project/OndrelCheck.h"
#include "support/TempFolder.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/buffer.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#pragma GCC diagnostic pop

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using boost::asio::awaitable;
using boost::asio::ip::tcp;
using core::http::testing::LeafSpec;
using core::http::testing::TestIdentity;
using core::http::testing::TrustedTestRoot;
using testing::DetailsOf;
using testing::TcpTestServer;
using namespace std::chrono;
using namespace std::chrono_literals;
namespace ssl = boost::asio::ssl;

// A TLS server on loopback that makes the server side of each handshake with its context, notes the
// name the client sent, and then waits for the client to end the connection.
class TlsTestServer {
public:
    // maxVersion: the newest TLS version the server speaks, such as TLS1_2_VERSION; 0 for any.
    explicit TlsTestServer(const TestIdentity& identity, int maxVersion = 0) {
        SSL_CTX_set_client_hello_cb(context_.native_handle(), &TlsTestServer::NoteServerName, this);
        if (SSL_CTX_set_max_proto_version(context_.native_handle(), maxVersion) != 1) {
            throw std::runtime_error("OpenSSL could not limit the server's TLS version.");
        }
        context_.use_certificate_chain(boost::asio::buffer(identity.CertificatePem));
        context_.use_private_key(boost::asio::buffer(identity.KeyPem), ssl::context::pem);
    }

    // A server without a certificate: TLS 1.2 with anonymous cipher suites only.
    struct Anonymous {};
    explicit TlsTestServer(Anonymous) {
        if (SSL_CTX_set_max_proto_version(context_.native_handle(), TLS1_2_VERSION) != 1 ||
            SSL_CTX_set_cipher_list(context_.native_handle(), "aNULL:!eNULL:@SECLEVEL=0") != 1) {
            throw std::runtime_error("OpenSSL could not make an anonymous server.");
        }
    }

    [[nodiscard]] std::uint16_t Port() const { return server_.Port(); }

    // The server names the clients sent, "" for a handshake without one.
    [[nodiscard]] std::vector<std::string> ServerNames() const {
        const std::lock_guard lock(mutex_);
        return names_;
    }

private:
    awaitable<void> Serve(tcp::socket& socket) {
        ssl::stream<tcp::socket&> stream(socket, context_);
        co_await stream.async_handshake(ssl::stream_base::server, boost::asio::use_awaitable);
        co_await testing::WaitForCloseAsync(socket);
    }

    // Notes the name while the client's first message is read, before the client can have finished
    // its handshake and moved on: the server_name extension is a list of (type, length, name).
    static int NoteServerName(SSL* connection, int* /*alert*/, void* self) {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        std::string name;
        if (SSL_client_hello_get0_ext(connection, TLSEXT_TYPE_server_name, &data, &size) == 1 && size > 5) {
            name.assign(reinterpret_cast<const char*>(data + 5), size - 5);
        }
        auto* server = static_cast<TlsTestServer*>(self);
        const std::lock_guard lock(server->mutex_);
        server->names_.push_back(std::move(name));
        return SSL_CLIENT_HELLO_SUCCESS;
    }

    ssl::context context_{ssl::context::tls_server};
    mutable std::mutex mutex_;
    std::vector<std::string> names_;
    TcpTestServer server_{[this](tcp::socket& socket) { return Serve(socket); }};
};

const LeafSpec Local{.CommonName = "localhost", .DnsNames = {"localhost"}, .IpAddresses = {"127.0.0.1"},
                     .NotAfter = 40 * 24h + 1h};

LeafSpec With(LeafSpec spec, void (*change)(LeafSpec&)) {
    change(spec);
    return spec;
}

OndrelMonitor CertificateMonitor(std::uint16_t port, std::string address = "127.0.0.1") {
    return OndrelMonitor{.Name = "site", .Kind = OndrelKind::Certificate, .Address = std::move(address), .Port = port};
}

class CertificateProbeTest : public ::testing::Test {
protected:
    ProbeResult Check(const OndrelMonitor& monitor, core::CancelToken cancel = {}) {
        return runtime_.RunSync(probe_.CheckAsync(monitor, now_, std::move(cancel)));
    }

    // The day a leaf made now with this validity expires, as the checks word it.
    [[nodiscard]] std::string DateOf(const LeafSpec& spec) const {
        return ExpiryDate(floor<seconds>(now_) + spec.NotAfter);
    }

    core::Runtime runtime_;
    TrustedTestRoot root_;
    CertificateLog log_;
    CertificateProbe probe_{ProbeTls{.Certificates = log_, .CaFile = root_.CaFile()}};
    system_clock::time_point now_ = system_clock::now();
};

TEST_F(CertificateProbeTest, AGoodCertificateIsUpWithItsFacts) {
    TlsTestServer server(root_.Authority().Issue(Local));

    const ProbeResult result = Check(CertificateMonitor(server.Port(), "localhost"));

    const std::string date = DateOf(Local);
    EXPECT_TRUE(result.Up);
    EXPECT_EQ(result.Summary, fmt::format("Expires in 40 days, on {}. Issued to localhost by Wrenhold Test Root.", date));
    EXPECT_EQ(result.DaysLeft, 40);
    EXPECT_TRUE(result.ResponseMs.has_value());
    EXPECT_FALSE(result.Error.has_value());
    EXPECT_FALSE(result.Failed);
    EXPECT_EQ(DetailsOf(result), (std::vector<CheckDetail>{{"Issued to", "localhost"},
                                                          {"Issued by", "Wrenhold Test Root"},
                                                          {"Expires", date + ", in 40 days"},
                                                          {"Protocol", "Tls13"}}));
    EXPECT_EQ(server.ServerNames(), std::vector<std::string>{"localhost"});
    const std::optional<SeenCertificate> logged = log_.Get("localhost", server.Port());
    ASSERT_TRUE(logged.has_value());
    EXPECT_EQ(logged->Subject, "localhost");
    EXPECT_FALSE(log_.Get("localhost", static_cast<std::uint16_t>(server.Port() + 1)).has_value());
}

// Self-signed certificates are often made valid until the last day of the year 9999, past what the
// system clock's nanoseconds reach.
TEST_F(CertificateProbeTest, ACertificateValidUntilTheYear9999IsWordedWithItsDate) {
    const sys_days lastDay = sys_days(9999y / December / 31);
    LeafSpec spec = Local;
    spec.NotAfter = lastDay + 12h - floor<seconds>(now_);
    TlsTestServer server(root_.Authority().Issue(spec));

    const ProbeResult result = Check(CertificateMonitor(server.Port(), "localhost"));

    EXPECT_TRUE(result.Up) << result.Summary;
    ASSERT_TRUE(result.DaysLeft.has_value());
    const auto whole = (lastDay - floor<days>(now_)).count();
    EXPECT_GE(*result.DaysLeft, whole - 1);
    EXPECT_LE(*result.DaysLeft, whole);
    EXPECT_EQ(DetailsOf(result).at(2), (CheckDetail{"Expires", "9999-12-31, " + OndrelCheck::DaysLeftWords(*result.DaysLeft)}));
    ASSERT_TRUE(log_.Get("localhost", server.Port()).has_value());
    EXPECT_EQ(log_.Get("localhost", server.Port())->NotAfter, lastDay + 12h);
}

TEST_F(CertificateProbeTest, AnIpAddressIsCheckedButNeverSentAsTheServerName) {
    TlsTestServer server(root_.Authority().Issue(Local));

    const ProbeResult result = Check(CertificateMonitor(server.Port(), "127.0.0.1"));

    EXPECT_TRUE(result.Up) << result.Summary;
    EXPECT_EQ(server.ServerNames(), std::vector<std::string>{""});
}

TEST_F(CertificateProbeTest, TheProtocolIsTheNegotiatedVersion) {
    TlsTestServer server(root_.Authority().Issue(Local), TLS1_2_VERSION);

    const ProbeResult result = Check(CertificateMonitor(server.Port()));

    ASSERT_EQ(DetailsOf(result).size(), 4U) << result.Summary;
    EXPECT_EQ(DetailsOf(result)[3], (CheckDetail{"Protocol", "Tls12"}));
}

struct ProblemCase {
    const char* Name;
    LeafSpec Leaf;
    bool SelfSigned;
    std::string Problem;  // {} is the address checked
    std::int32_t DaysLeft;
};

void PrintTo(const ProblemCase& c, std::ostream* out) { *out << c.Name; }

class CertificateProbeProblemTest : public CertificateProbeTest, public ::testing::WithParamInterface<ProblemCase> {};

TEST_P(CertificateProbeProblemTest, AProblemMakesTheCheckDown) {
    const ProblemCase& c = GetParam();
    LeafSpec leaf = c.Leaf;
    leaf.SelfSigned = c.SelfSigned;
    TlsTestServer server(root_.Authority().Issue(leaf));

    const ProbeResult result = Check(CertificateMonitor(server.Port()));

    const std::string problem = fmt::format(fmt::runtime(c.Problem), "127.0.0.1");
    const std::string issuer = c.SelfSigned ? leaf.CommonName : "Wrenhold Test Root";
    EXPECT_FALSE(result.Up);
    EXPECT_FALSE(result.Failed);
    EXPECT_EQ(result.Summary,
              fmt::format("{} Issued to {} by {}, expires {}.", problem, leaf.CommonName, issuer, DateOf(leaf)));
    EXPECT_EQ(result.Error, problem);
    EXPECT_EQ(result.DaysLeft, c.DaysLeft);
    EXPECT_TRUE(result.ResponseMs.has_value());
    EXPECT_EQ(DetailsOf(result).size(), 4U);
}

INSTANTIATE_TEST_SUITE_P(
    Problems, CertificateProbeProblemTest,
    ::testing::Values(
        ProblemCase{"WrongName", With(Local, [](LeafSpec& s) { s.CommonName = "other.test"; s.DnsNames = {"other.test"}; s.IpAddresses = {}; }),
                    false, "The certificate is not valid: it is not for {}.", 40},
        ProblemCase{"Expired", With(Local, [](LeafSpec& s) { s.NotBefore = -72h; s.NotAfter = -36h; }), false,
                    "The certificate is not valid: it is not trusted, as its chain does not lead to a trusted root, or "
                    "it has expired.",
                    -2},
        ProblemCase{"SelfSigned", Local, true,
                    "The certificate is not valid: it is not trusted, as its chain does not lead to a trusted root, or "
                    "it has expired.",
                    40},
        ProblemCase{"SelfSignedForAnotherName",
                    With(Local, [](LeafSpec& s) { s.CommonName = "other.test"; s.DnsNames = {"other.test"}; s.IpAddresses = {}; }),
                    true,
                    "The certificate is not valid: it is not for {}, and it is not trusted, as its chain does not "
                    "lead to a trusted root, or it has expired.",
                    40}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(CertificateProbeTest, AServerWithoutACertificateIsDownWithItsResponseTime) {
    TlsTestServer server{TlsTestServer::Anonymous{}};

    const ProbeResult result = Check(CertificateMonitor(server.Port()));

    EXPECT_FALSE(result.Up);
    EXPECT_EQ(result.Summary, fmt::format("Connected to 127.0.0.1:{}, but it showed no certificate.", server.Port()));
    EXPECT_TRUE(result.ResponseMs.has_value());
    EXPECT_FALSE(result.DaysLeft.has_value());
    EXPECT_FALSE(result.Error.has_value());
    EXPECT_FALSE(result.Details.has_value());
    EXPECT_FALSE(result.Failed);
}

TEST_F(CertificateProbeTest, AServerThatClosesAtTheFirstTlsMessageMayNotSpeakTls) {
    TcpTestServer server([](tcp::socket& socket) -> awaitable<void> {
        std::array<char, 16> hello{};
        (void)co_await socket.async_read_some(boost::asio::buffer(hello), boost::asio::use_awaitable);
    });

    const ProbeResult result = Check(CertificateMonitor(server.Port()));

    const std::string prefix =
        fmt::format("127.0.0.1:{} closed the connection during the handshake, so it may not speak TLS. ", server.Port());
    EXPECT_FALSE(result.Up);
    ASSERT_TRUE(result.Summary.starts_with(prefix)) << result.Summary;
    ASSERT_TRUE(result.Error.has_value());
    EXPECT_EQ(result.Summary.substr(prefix.size()), *result.Error);
    EXPECT_FALSE(result.ResponseMs.has_value());
    EXPECT_FALSE(result.Failed);
}

TEST_F(CertificateProbeTest, AnAnswerThatIsNoTlsFailsTheHandshake) {
    TcpTestServer server([](tcp::socket& socket) -> awaitable<void> {
        std::array<char, 16> hello{};
        (void)co_await socket.async_read_some(boost::asio::buffer(hello), boost::asio::use_awaitable);
        co_await testing::WriteAsync(socket, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
        co_await testing::WaitForCloseAsync(socket);
    });

    const ProbeResult result = Check(CertificateMonitor(server.Port()));

    const std::string prefix = fmt::format("The TLS handshake with 127.0.0.1:{} failed. ", server.Port());
    EXPECT_FALSE(result.Up);
    ASSERT_TRUE(result.Summary.starts_with(prefix)) << result.Summary;
    ASSERT_TRUE(result.Error.has_value());
    EXPECT_EQ(result.Summary.substr(prefix.size()), *result.Error);
    EXPECT_FALSE(result.Failed);
}

TEST_F(CertificateProbeTest, APortWithNothingListeningIsDown) {
    const std::uint16_t port = testing::ClosedPort();

    const ProbeResult result = Check(CertificateMonitor(port));

    EXPECT_FALSE(result.Up);
    EXPECT_EQ(result.Summary, fmt::format("Could not connect to 127.0.0.1:{}. Connection refused.", port));
    EXPECT_EQ(result.Error, "Connection refused");
    EXPECT_FALSE(result.ResponseMs.has_value());
    EXPECT_FALSE(result.Failed);
}

TEST_F(CertificateProbeTest, TheCallersCancellationDuringTheHandshakePassesOn) {
    TcpTestServer server([](tcp::socket& socket) -> awaitable<void> { co_await testing::WaitForCloseAsync(socket); });
    core::CancelSource caller;
    caller.CancelAfter(300ms);

    const auto start = steady_clock::now();
    try {
        (void)Check(CertificateMonitor(server.Port()), caller.Token());
        ADD_FAILURE() << "the check ended without the cancellation";
    } catch (const core::OperationCanceledException& e) {
        EXPECT_TRUE(e.Token() == caller.Token());
    }
    EXPECT_LT(steady_clock::now() - start, 2s);
}

// The "system" roots here are a bundle in a test folder, never the machine's own.
class CertificateProbeRootsTest : public CertificateProbeTest {
protected:
    CertificateProbeRootsTest() { std::filesystem::copy_file(root_.CaFile(), Bundle()); }

    [[nodiscard]] std::filesystem::path Bundle() const { return folder_.Path() / "bundle.pem"; }

    ::wrenhold::testing::TempFolder folder_;
    core::net::TrustStore roots_{core::net::TrustSources{.File = Bundle(), .Folder = {}}, 0s};
    TrustedTestRoot other_;
};

TEST_F(CertificateProbeRootsTest, EveryCheckVerifiesAgainstOneReadingOfTheSystemRootsUntilTheyChange) {
    CertificateProbe probe(ProbeTls{.Certificates = log_, .Roots = &roots_});
    TlsTestServer server(root_.Authority().Issue(Local));
    const auto check = [&] { return runtime_.RunSync(probe.CheckAsync(CertificateMonitor(server.Port(), "localhost"), now_, {})); };

    EXPECT_TRUE(check().Up);
    EXPECT_TRUE(check().Up);
    EXPECT_EQ(roots_.Loads(), 1U);

    // The bundle now holds another root only: the server's chain fails against it.
    const auto before = std::filesystem::last_write_time(Bundle());
    std::filesystem::copy_file(other_.CaFile(), Bundle(), std::filesystem::copy_options::overwrite_existing);
    std::filesystem::last_write_time(Bundle(), before + 1s);
    const ProbeResult after = check();
    EXPECT_FALSE(after.Up);
    EXPECT_EQ(after.Error, "The certificate is not valid: it is not trusted, as its chain does not lead to a trusted root, or it has expired.");
    EXPECT_EQ(roots_.Loads(), 2U);
}

TEST_F(CertificateProbeRootsTest, ACaFileIsNeverMixedWithTheSystemRoots) {
    CertificateProbe probe(ProbeTls{.Certificates = log_, .CaFile = other_.CaFile(), .Roots = &roots_});
    TlsTestServer server(root_.Authority().Issue(Local));
    const ProbeResult result = runtime_.RunSync(probe.CheckAsync(CertificateMonitor(server.Port(), "localhost"), now_, {}));
    EXPECT_FALSE(result.Up);
    EXPECT_EQ(result.Error, "The certificate is not valid: it is not trusted, as its chain does not lead to a trusted root, or it has expired.");
}

}  // namespace
}  // namespace wrenhold::ondrel
