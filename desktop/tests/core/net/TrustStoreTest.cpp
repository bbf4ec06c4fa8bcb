#include "core/net/TrustStore.h"

#include "core/http/TestCertificates.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace wrenhold::core::net {
namespace {

using namespace std::chrono_literals;
using http::testing::TestCertificateAuthority;

void Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Files written one after another can share a modification time (the file system's clock is coarse);
// a change here is also a change of time, as it is when a person or a package updates the roots.
void Rewrite(const std::filesystem::path& path, const std::string& text) {
    const auto before = std::filesystem::last_write_time(path);
    Write(path, text);
    std::filesystem::last_write_time(path, before + 1s);
}

// The DER of every certificate a store holds in memory.
std::vector<std::string> Certificates(x509_store_st* store) {
    std::vector<std::string> found;
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
    for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
        X509* certificate = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i));
        if (certificate == nullptr) {
            continue;
        }
        unsigned char* der = nullptr;
        const int length = i2d_X509(certificate, &der);
        found.emplace_back(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
        OPENSSL_free(der);
    }
    return found;
}

bool Holds(x509_store_st* store, const http::testing::TestIdentity& identity) {
    const std::vector<std::string> held = Certificates(store);
    return std::find(held.begin(), held.end(), identity.CertificateDer) != held.end();
}

// A clock that moves only when told.
class StepClock {
public:
    TrustStore::Clock Function() {
        return [this] { return now_; };
    }
    void Advance(std::chrono::steady_clock::duration step) { now_ += step; }

private:
    std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
};

class TrustStoreTest : public ::testing::Test {
protected:
    [[nodiscard]] std::filesystem::path Bundle() const { return folder_.Path() / "bundle.pem"; }
    [[nodiscard]] std::filesystem::path Hashed() const { return folder_.Path() / "certs"; }
    [[nodiscard]] std::filesystem::path CaFile() const { return folder_.Path() / "ca.pem"; }

    TrustStore Store(std::chrono::steady_clock::duration recheck = TrustStore::DefaultRecheck) {
        return TrustStore(TrustSources{.File = Bundle(), .Folder = Hashed()}, recheck, clock_.Function());
    }

    testing::TempFolder folder_;
    TestCertificateAuthority first_;
    TestCertificateAuthority second_;
    StepClock clock_;

    void SetUp() override {
        std::filesystem::create_directory(Hashed());
        Write(Bundle(), first_.Root().CertificatePem);
        Write(CaFile(), second_.Root().CertificatePem);
    }
};

TEST_F(TrustStoreTest, TheSystemRootsAreReadOnceAndEveryAskGetsTheSameStore) {
    TrustStore store = Store();
    const TrustedRoots one = store.Roots(std::nullopt);
    clock_.Advance(1h);
    const TrustedRoots two = store.Roots(std::nullopt);
    EXPECT_EQ(one.get(), two.get());
    EXPECT_EQ(store.Loads(), 1U);
    EXPECT_TRUE(Holds(one.get(), first_.Root()));
}

TEST_F(TrustStoreTest, AChangedBundleIsReadAgainOnceTheRecheckIsDue) {
    TrustStore store = Store(5s);
    const TrustedRoots before = store.Roots(std::nullopt);
    Rewrite(Bundle(), first_.Root().CertificatePem + second_.Root().CertificatePem);

    // Within the interval the files are not looked at, however many connections ask.
    clock_.Advance(4s);
    EXPECT_EQ(store.Roots(std::nullopt).get(), before.get());
    EXPECT_EQ(store.Loads(), 1U);

    clock_.Advance(1s);
    const TrustedRoots after = store.Roots(std::nullopt);
    EXPECT_NE(after.get(), before.get());
    EXPECT_EQ(store.Loads(), 2U);
    EXPECT_TRUE(Holds(after.get(), second_.Root()));
    // The store handed out before stays as it was for the connections that hold it.
    EXPECT_FALSE(Holds(before.get(), second_.Root()));
}

TEST_F(TrustStoreTest, ARootAddedToTheFolderIsReadAgain) {
    TrustStore store = Store(0s);
    const TrustedRoots old = store.Roots(std::nullopt);
    const auto before = std::filesystem::last_write_time(Hashed());
    Write(Hashed() / "added.0", second_.Root().CertificatePem);
    std::filesystem::last_write_time(Hashed(), before + 1s);
    const TrustedRoots after = store.Roots(std::nullopt);
    EXPECT_NE(after.get(), old.get());
    EXPECT_EQ(store.Loads(), 2U);
}

TEST_F(TrustStoreTest, UnchangedFilesAreNotReadAgainWhenTheRecheckIsDue) {
    TrustStore store = Store(0s);
    const TrustedRoots before = store.Roots(std::nullopt);
    clock_.Advance(1h);
    EXPECT_EQ(store.Roots(std::nullopt).get(), before.get());
    EXPECT_EQ(store.Loads(), 1U);
}

TEST_F(TrustStoreTest, ACaFileIsKeptByItsPathAndNeverMixedWithTheSystemRoots) {
    TrustStore store = Store();
    const TrustedRoots system = store.Roots(std::nullopt);
    const TrustedRoots file = store.Roots(CaFile());
    const TrustedRoots again = store.Roots(CaFile());

    EXPECT_EQ(file.get(), again.get());
    EXPECT_NE(file.get(), system.get());
    EXPECT_EQ(store.Loads(), 2U);
    EXPECT_EQ(Certificates(file.get()), std::vector<std::string>{second_.Root().CertificateDer});
    EXPECT_FALSE(Holds(system.get(), second_.Root()));
}

TEST_F(TrustStoreTest, AChangedCaFileIsReadAgain) {
    TrustStore store = Store(0s);
    const TrustedRoots before = store.Roots(CaFile());
    Rewrite(CaFile(), first_.Root().CertificatePem);
    const TrustedRoots after = store.Roots(CaFile());
    EXPECT_EQ(Certificates(after.get()), std::vector<std::string>{first_.Root().CertificateDer});
    EXPECT_EQ(store.Loads(), 2U);
}

struct UnreadableCase {
    const char* Name;
    const char* Content;  // none: the file does not exist
    const char* Reason;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.Name; }

class TrustStoreUnreadableTest : public TrustStoreTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(TrustStoreUnreadableTest, ACaFileThatCannotBeReadIsNamed) {
    const UnreadableCase& c = GetParam();
    const std::filesystem::path file = folder_.Path() / "other.pem";
    if (c.Content != nullptr) {
        Write(file, c.Content);
    }
    TrustStore store = Store();
    try {
        (void)store.Roots(file);
        ADD_FAILURE() << "no exception";
    } catch (const TrustStoreException& e) {
        EXPECT_EQ(std::string(e.what()), "The CA file \"" + file.string() + "\" could not be read: " + c.Reason +
                                             ". Check that it exists and holds PEM certificates.");
    }
    // Once it can be read, the next ask reads it.
    Write(file, second_.Root().CertificatePem);
    EXPECT_TRUE(Holds(store.Roots(file).get(), second_.Root()));
}

const UnreadableCase Unreadable[] = {
    {"missing", nullptr, "it does not exist"},
    {"empty", "", "it holds no certificate that could be read"},
    {"not PEM", "-----BEGIN CERTIFICATE-----\nbroken\n-----END CERTIFICATE-----\n", "it holds no certificate that could be read"},
};

INSTANTIATE_TEST_SUITE_P(Files, TrustStoreUnreadableTest, ::testing::ValuesIn(Unreadable),
                         [](const ::testing::TestParamInfo<UnreadableCase>& param) {
                             std::string name = param.param.Name;
                             std::erase(name, ' ');
                             return name;
                         });

TEST_F(TrustStoreTest, MissingSystemRootsGiveAStoreThatTrustsNothing) {
    TrustStore store(TrustSources{.File = folder_.Path() / "none.pem", .Folder = folder_.Path() / "none"}, 0s,
                     clock_.Function());
    const TrustedRoots roots = store.Roots(std::nullopt);
    ASSERT_NE(roots.get(), nullptr);
    EXPECT_TRUE(Certificates(roots.get()).empty());
}

TEST(TrustStoreProcessTest, TheProcessHasOneStore) {
    EXPECT_EQ(&TrustStore::Process(), &TrustStore::Process());
    EXPECT_EQ(&TrustStore::OrProcess(nullptr), &TrustStore::Process());
}

}  // namespace
}  // namespace wrenhold::core::net
