#include "core/http/TestCertificates.h"
#include "core/runtime/CancelToken.h"
#include "sql/FakeTdsServer.h"
#include "sql/OdbcConnectionString.h"
#include "sql/SqlConnection.h"
#include "sql/SqlException.h"
#include "sql/SqliteOdbc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::sql {
namespace {

using core::CancelToken;
using core::http::testing::LeafSpec;
using core::http::testing::TestCertificateAuthority;
using core::http::testing::TrustedTestRoot;
using testing::FakeTdsServer;

constexpr const char* FreeTdsDriver = "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so";

enum class Trust { SystemStore, OtherAuthority, IssuingAuthority, TrustServerCertificate };

struct Case {
    const char* Name;
    Trust How;
    std::vector<std::string> CertificateNames;  // the server's certificate names these, and
    bool SelfSigned;                             // is signed by the issuing authority unless this
    bool LoginArrives;

    friend void PrintTo(const Case& test, std::ostream* out) { *out << test.Name; }
};

class FreeTdsCertificateTest : public ::testing::TestWithParam<Case> {
protected:
    FreeTdsCertificateTest() { testing::OdbcTestDrivers::Instance().WriteDrivers(); }

    SqlConnectionSettings Settings(const FakeTdsServer& server, Trust how) const {
        SqlConnectionSettings settings;
        settings.Server = "127.0.0.1," + std::to_string(server.Port());
        settings.Database = "master";
        settings.TrustServerCertificate = how == Trust::TrustServerCertificate;
        if (how == Trust::OtherAuthority) settings.CaFile = other_.CaFile();
        if (how == Trust::IssuingAuthority) settings.CaFile = issuing_.CaFile();
        return settings;
    }

    TrustedTestRoot issuing_;
    TrustedTestRoot other_;
};

TEST_P(FreeTdsCertificateTest, APasswordGoesOnlyOverAVerifiedOrExplicitlyTrustedChannel) {
    const Case& test = GetParam();
    LeafSpec leaf;
    leaf.CommonName = test.CertificateNames.front();
    for (const std::string& name : test.CertificateNames) {
        (name.front() >= '0' && name.front() <= '9' ? leaf.IpAddresses : leaf.DnsNames).push_back(name);
    }
    leaf.SelfSigned = test.SelfSigned;
    const FakeTdsServer server(issuing_.Authority().Issue(leaf));
    core::Runtime runtime;
    const std::string connectionString = BuildOdbcConnectionString(FreeTdsDriver, Settings(server, test.How));

    std::string message;
    try {
        runtime.RunSync(SqlConnection::OpenAsync(runtime, connectionString, std::nullopt,
                                                 SqlLoginCredential{"probe", "secret"}, CancelToken::None()));
        FAIL() << "the fake server never lets a login finish";
    } catch (const SqlException& e) {
        message = e.what();
    }
    EXPECT_GE(server.Prelogins(), 1) << message;
    if (test.LoginArrives) {
        EXPECT_GE(server.Logins(), 1) << message;
        EXPECT_EQ(message.find("certificate"), std::string::npos) << message;
    } else {
        EXPECT_EQ(server.Logins(), 0) << "the login was sent over an unverified channel";
        EXPECT_NE(message.find("SQL Server \"127.0.0.1\""), std::string::npos) << message;
        EXPECT_NE(message.find("certificate could not be verified"), std::string::npos) << message;
        EXPECT_NE(message.find("\"trustServerCertificate\""), std::string::npos) << message;
        const std::optional<std::filesystem::path> caFile = Settings(server, test.How).CaFile;
        const std::string trusted = caFile ? "in \"" + caFile->string() + "\"" : "this computer trusts";
        EXPECT_NE(message.find("certificate authority " + trusted), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreeTdsCertificateTest,
    ::testing::Values(Case{"SystemStoreRefusesATestAuthority", Trust::SystemStore, {"127.0.0.1"}, false, false},
                      Case{"AnotherAuthorityIsRefused", Trust::OtherAuthority, {"127.0.0.1"}, false, false},
                      Case{"ASelfSignedCertificateIsRefused", Trust::IssuingAuthority, {"127.0.0.1"}, true, false},
                      Case{"AnotherNameIsRefused", Trust::IssuingAuthority, {"sql.example.test"}, false, false},
                      Case{"TheIssuingAuthorityAndNameAreAccepted", Trust::IssuingAuthority, {"127.0.0.1"}, false, true},
                      Case{"TrustingTheServerAcceptsAnyCertificate", Trust::TrustServerCertificate, {"sql.example.test"},
                           true, true}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace wrenhold::sql
