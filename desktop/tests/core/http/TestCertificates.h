#pragma once

#include "support/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wrenhold::core::http::testing {

// A certificate and its private key, PEM-encoded, with the certificate's DER too.
struct TestIdentity {
    std::string CertificatePem;
    std::string KeyPem;
    std::string CertificateDer;
};

struct LeafSpec {
    std::string CommonName;
    std::vector<std::string> DnsNames;
    std::vector<std::string> IpAddresses;
    // Validity relative to now.
    std::chrono::seconds NotBefore{-std::chrono::hours(1)};
    std::chrono::seconds NotAfter{std::chrono::hours(24)};
    // Signs the certificate with its own key instead of the test CA's.
    bool SelfSigned = false;
};

// A certificate authority made for one test run, with the OpenSSL API, and the leaf certificates
// it issues. Keys are P-256, which makes quickly.
class TestCertificateAuthority {
public:
    TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;
    ~TestCertificateAuthority();

    [[nodiscard]] const TestIdentity& Root() const noexcept;
    [[nodiscard]] TestIdentity Issue(const LeafSpec& spec) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A test certificate authority whose root is trusted through a CA file of its own, for clients
// that take their trusted roots from a file.
class TrustedTestRoot {
public:
    TrustedTestRoot();

    [[nodiscard]] const TestCertificateAuthority& Authority() const noexcept { return authority_; }
    [[nodiscard]] std::filesystem::path CaFile() const { return folder_.Path() / "root.pem"; }

private:
    TestCertificateAuthority authority_;
    ::wrenhold::testing::TempFolder folder_;
};

}  // namespace wrenhold::core::http::testing
