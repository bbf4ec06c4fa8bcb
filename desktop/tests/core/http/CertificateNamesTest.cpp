#include "core/http/CertificateNames.h"

#include "core/http/TestCertificates.h"

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

namespace wrenhold::core::http {
namespace {

using testing::LeafSpec;
using testing::TestCertificateAuthority;

struct NameCase {
    std::string Host;
    bool Named;
};

std::unique_ptr<X509, decltype(&X509_free)> Read(const std::string& der) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    return {d2i_X509(nullptr, &bytes, static_cast<long>(der.size())), &X509_free};
}

TEST(CertificateNamesTest, AWildcardStandsForOneWholeLabelAndAddressesMatchExactly) {
    const TestCertificateAuthority authority;
    const auto leaf = Read(authority
                               .Issue(LeafSpec{.CommonName = "shop.test",
                                               .DnsNames = {"shop.test", "*.shop.test", "w*.other.test"},
                                               .IpAddresses = {"127.0.0.1", "::1"}})
                               .CertificateDer);
    ASSERT_TRUE(leaf);
    const std::vector<NameCase> cases{
        {"shop.test", true},          {"SHOP.test", true},       {"www.shop.test", true},
        {"a.b.shop.test", false},     {"shop.test.evil", false}, {"www.other.test", false},
        {"127.0.0.1", true},          {"::1", true},             {"127.0.0.2", false},
        {"other.test", false},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(NamesHost(*leaf, c.Host), c.Named) << c.Host;
    }
}

}  // namespace
}  // namespace wrenhold::core::http
