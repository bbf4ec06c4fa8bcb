#include "core/http/HttpClient.h"
#include "core/http/HttpException.h"
#include "core/net/TrustStore.h"

#include "core/http/HttpTesting.h"
#include "core/http/TestCertificates.h"
#include "core/http/TestHttpServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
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
using testing::TestHttpServer;
using testing::TestIdentity;

awaitable<void> Hello(ServerExchange& exchange) { co_await exchange.WriteAsync(Answer(200, "OK", "hello")); }

const LeafSpec LocalLeaf{.CommonName = "localhost", .DnsNames = {"localhost"}, .IpAddresses = {"127.0.0.1"}};

void Write(const std::filesystem::path& path, const std::string& text) {
    const bool existed = std::filesystem::exists(path);
    const auto before = existed ? std::filesystem::last_write_time(path) : std::filesystem::file_time_type{};
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    if (existed) {
        // The file system's clock is coarse: a rewrite right after the first write may keep its time.
        std::filesystem::last_write_time(path, before + 1s);
    }
}

// The problems of every handshake the clients were shown; every certificate is accepted.
class Handshakes {
public:
    CertificateValidator Callback() {
        return [this](const TlsHandshake& handshake) {
            const std::lock_guard lock(mutex_);
            seen_.push_back(handshake.Problems);
            return true;
        };
    }
    std::vector<CertificateProblems> Seen() {
        const std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    std::mutex mutex_;
    std::vector<CertificateProblems> seen_;
};

// The "system" roots of these tests are a bundle in a test folder: the server's root, or another
// one, never the machine's own.
class HttpClientTrustStoreTest : public ::testing::Test {
protected:
    HttpClientTrustStoreTest() {
        std::filesystem::create_directory(folder_.Path() / "certs");
        Write(Bundle(), serverRoot_.Root().CertificatePem);
        Write(OtherFile(), otherRoot_.Root().CertificatePem);
    }

    [[nodiscard]] std::filesystem::path Bundle() const { return folder_.Path() / "bundle.pem"; }
    [[nodiscard]] std::filesystem::path OtherFile() const { return folder_.Path() / "other.pem"; }

    HttpClientOptions Options(CertificateValidator validator, std::optional<std::filesystem::path> caFile = std::nullopt) {
        HttpClientOptions options;
        options.ValidateCertificate = std::move(validator);
        options.CaFile = std::move(caFile);
        options.Roots = &roots_;
        return options;
    }

    std::string Fetch(HttpClient& client) {
        return runtime_.RunSync(FetchAsync(client, Get(server_.Url("/", "localhost")))).Body.Bytes;
    }

    ::wrenhold::testing::TempFolder folder_;
    TestCertificateAuthority serverRoot_;
    TestCertificateAuthority otherRoot_;
    TestIdentity leaf_ = serverRoot_.Issue(LocalLeaf);
    net::TrustStore roots_{net::TrustSources{.File = Bundle(), .Folder = folder_.Path() / "certs"}, 0s};
    TestHttpServer server_{Hello, leaf_};
    Runtime runtime_;
};

TEST_F(HttpClientTrustStoreTest, TwoClientsVerifyAgainstOneReadingOfTheSystemRoots) {
    Handshakes handshakes;
    HttpClient first(Options(handshakes.Callback()));
    HttpClient second(Options(handshakes.Callback()));
    EXPECT_EQ(Fetch(first), "hello");
    EXPECT_EQ(Fetch(second), "hello");

    EXPECT_EQ(server_.Accepts(), 2);
    EXPECT_EQ(handshakes.Seen(), (std::vector<CertificateProblems>{CertificateProblems::None, CertificateProblems::None}));
    EXPECT_EQ(roots_.Loads(), 1U);
    // curl sets its verification flags on a connection's own store; the shared one, which the
    // probes verify against too, stays as it was read.
    EXPECT_EQ(X509_VERIFY_PARAM_get_flags(X509_STORE_get0_param(roots_.Roots(std::nullopt).get())), 0UL);
}

TEST_F(HttpClientTrustStoreTest, AChainThatFailsAgainstTheSystemRootsStillFails) {
    Write(Bundle(), otherRoot_.Root().CertificatePem);
    HttpClient client(Options({}));
    try {
        (void)Fetch(client);
        ADD_FAILURE() << "no exception";
    } catch (const HttpException& e) {
        EXPECT_EQ(e.CurlCode(), 60);
        EXPECT_STREQ(e.what(), "The certificate of localhost was refused: its issuer is not trusted.");
    }
}

TEST_F(HttpClientTrustStoreTest, ACaFileIsNeverMixedWithTheSystemRoots) {
    // The system roots trust the server; the CA file, which replaces them, does not.
    Handshakes handshakes;
    HttpClient client(Options(handshakes.Callback(), OtherFile()));
    EXPECT_EQ(Fetch(client), "hello");
    EXPECT_EQ(handshakes.Seen(), std::vector<CertificateProblems>{CertificateProblems::ChainErrors});
}

TEST_F(HttpClientTrustStoreTest, ACaFileHoldingTheServersOwnCertificateTrustsIt) {
    // A chain may end at any certificate of the roots, as curl's own verification allows.
    const std::filesystem::path leafFile = folder_.Path() / "leaf.pem";
    Write(leafFile, leaf_.CertificatePem);
    Write(Bundle(), otherRoot_.Root().CertificatePem);
    HttpClient client(Options({}, leafFile));
    EXPECT_EQ(Fetch(client), "hello");
}

TEST_F(HttpClientTrustStoreTest, TheNextConnectionReadsAChangedBundle) {
    Write(Bundle(), otherRoot_.Root().CertificatePem);
    Handshakes handshakes;
    HttpClient client(Options(handshakes.Callback()));
    EXPECT_EQ(Fetch(client), "hello");
    Write(Bundle(), serverRoot_.Root().CertificatePem);
    // A new client, so that the request makes a new connection.
    HttpClient again(Options(handshakes.Callback()));
    EXPECT_EQ(Fetch(again), "hello");

    EXPECT_EQ(handshakes.Seen(), (std::vector<CertificateProblems>{CertificateProblems::ChainErrors, CertificateProblems::None}));
    EXPECT_EQ(roots_.Loads(), 2U);
}

TEST_F(HttpClientTrustStoreTest, ACaFileThatCannotBeReadFailsTheRequestWithItsName) {
    const std::filesystem::path missing = folder_.Path() / "missing.pem";
    HttpClient client(Options({}, missing));
    try {
        (void)Fetch(client);
        ADD_FAILURE() << "no exception";
    } catch (const HttpException& e) {
        EXPECT_EQ(e.CurlCode(), 77);
        EXPECT_EQ(std::string(e.what()), "The CA file \"" + missing.string() +
                                             "\" could not be read: it does not exist. Check that it exists and holds PEM certificates.");
    }
    EXPECT_EQ(server_.Accepts(), 0);
}

}  // namespace
}  // namespace wrenhold::core::http
