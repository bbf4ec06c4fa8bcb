#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/probes/ssh/GeneratedKeys.h"
#include "engine/probes/ssh/KeyCheckTesting.h"

namespace wrenhold::ondrel::test {
namespace {

constexpr std::string_view Passphrase = "correct horse";

TEST(SftpSessionKeyMessages, AreTheUsersWordsExactly) {
    EXPECT_EQ(LockedMessage, "The private key is locked with a passphrase. Give the passphrase too.");
    EXPECT_EQ(UnreadableMessage,
              "That is not a private key Wrenhold can read, or its passphrase is wrong. Give an OpenSSH, PEM or "
              "PuTTY private key file: RSA, ECDSA or Ed25519.");
}

struct GeneratedCase {
    const char* Name;
    const char* Type;
    int Bits;
    const char* Format;  // ssh-keygen's -m; empty for the OpenSSH format
};

// Test names show the case's name.
void PrintTo(const GeneratedCase& c, std::ostream* out) { *out << c.Name; }

class SftpSessionGeneratedKey : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(SftpSessionGeneratedKey, ReadsUnencryptedKeyWithOrWithoutPassphrase) {
    GeneratedKeys keys;
    const std::string key = keys.Make(GetParam().Type, GetParam().Bits, GetParam().Format, "");

    EXPECT_EQ(CheckKeyError(key, std::nullopt), std::nullopt);
    EXPECT_EQ(CheckKeyError(key, ""), std::nullopt);
    // A pass phrase given for a key that has none is not used.
    EXPECT_EQ(CheckKeyError(key, "unused"), std::nullopt);
    EXPECT_FALSE(SftpSession::NeedsPassphrase(key));
}

TEST_P(SftpSessionGeneratedKey, EncryptedKeyNeedsItsPassphrase) {
    GeneratedKeys keys;
    const std::string key = keys.Make(GetParam().Type, GetParam().Bits, GetParam().Format, Passphrase);

    EXPECT_EQ(CheckKeyError(key, std::string(Passphrase)), std::nullopt);
    EXPECT_EQ(CheckKeyError(key, std::nullopt), LockedMessage);
    EXPECT_EQ(CheckKeyError(key, ""), LockedMessage);
    EXPECT_EQ(CheckKeyError(key, "wrong passphrase"), UnreadableMessage);
    EXPECT_TRUE(SftpSession::NeedsPassphrase(key));
}

INSTANTIATE_TEST_SUITE_P(
    KeyTypesAndFormats, SftpSessionGeneratedKey,
    ::testing::Values(GeneratedCase{"RsaOpenSsh", "rsa", 2048, ""}, GeneratedCase{"RsaPem", "rsa", 2048, "PEM"},
                      GeneratedCase{"RsaPkcs8", "rsa", 2048, "PKCS8"},
                      GeneratedCase{"EcdsaOpenSsh", "ecdsa", 256, ""}, GeneratedCase{"EcdsaPem", "ecdsa", 256, "PEM"},
                      GeneratedCase{"EcdsaPkcs8", "ecdsa", 256, "PKCS8"},
                      GeneratedCase{"Ecdsa384OpenSsh", "ecdsa", 384, ""},
                      GeneratedCase{"Ecdsa521Pem", "ecdsa", 521, "PEM"},
                      GeneratedCase{"Ed25519OpenSsh", "ed25519", 0, ""}),
    [](const ::testing::TestParamInfo<GeneratedCase>& param) { return std::string(param.param.Name); });

TEST(SftpSessionKey, RefusesKeyTypesOtherThanRsaEcdsaAndEd25519) {
    GeneratedKeys keys;
    const std::string dsa = keys.Make("dsa", 0, "", "");
    EXPECT_EQ(CheckKeyError(dsa, std::nullopt), UnreadableMessage);
}

TEST(SftpSessionKey, ReadsKeyWithWhiteSpaceAround) {
    GeneratedKeys keys;
    const std::string key = keys.Make("ed25519", 0, "", "");
    EXPECT_EQ(CheckKeyError("\n  " + key + "\n\n", std::nullopt), std::nullopt);
}

TEST(SftpSessionKey, RefusesCutOrChangedKeyFiles) {
    GeneratedKeys keys;
    const std::string key = keys.Make("ed25519", 0, "", "");
    const std::string cut = key.substr(0, key.size() / 2) + "\n-----END OPENSSH PRIVATE KEY-----\n";
    EXPECT_EQ(CheckKeyError(cut, std::nullopt), UnreadableMessage);

    const std::string withNul = key.substr(0, 40) + std::string(1, '\0') + key.substr(40);
    EXPECT_EQ(CheckKeyError(withNul, std::nullopt), UnreadableMessage);
}

class SftpSessionNotAKey : public ::testing::TestWithParam<const char*> {};

TEST_P(SftpSessionNotAKey, IsRefusedWithTheNotAKeyMessage) {
    EXPECT_EQ(CheckKeyError(GetParam(), std::nullopt), UnreadableMessage);
    EXPECT_EQ(CheckKeyError(GetParam(), "some passphrase"), UnreadableMessage);
    try {
        (void)SftpSession::NeedsPassphrase(GetParam());
        ADD_FAILURE() << "NeedsPassphrase read text that is no key";
    } catch (const OndrelException& error) {
        EXPECT_EQ(std::string(error.what()), UnreadableMessage);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SftpSessionNotAKey,
    ::testing::Values("", "   ", "not a key", "-----BEGIN OPENSSH PRIVATE KEY-----\n-----END OPENSSH PRIVATE KEY-----\n",
                      "-----BEGIN OPENSSH PRIVATE KEY-----\nbm90IGEga2V5IGF0IGFsbA==\n-----END OPENSSH PRIVATE KEY-----\n",
                      "-----BEGIN RSA PRIVATE KEY-----\nMIIBOgIBAAJBAKj34GkxFhD9\n-----END RSA PRIVATE KEY-----\n",
                      "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAILlgJvoeSv8GgvSrM+hx6rSVq3GADqTJP67PTYoYNNar comment",
                      "PuTTY-User-Key-File-3: ssh-ed25519\nEncryption: none\n",
                      "PuTTY-User-Key-File-1: ssh-rsa\n"));

}  // namespace
}  // namespace wrenhold::ondrel::test
