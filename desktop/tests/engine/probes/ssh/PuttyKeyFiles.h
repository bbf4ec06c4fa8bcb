#pragma once

#include <ostream>
#include <string_view>
#include <vector>

namespace wrenhold::ondrel::test {

// The pass phrase of every encrypted PuTTY test key.
inline constexpr std::string_view PuttyPassphrase = "test-passphrase";

// One PuTTY key file made for the tests, with the same key exported by PuTTYgen as an OpenSSH
// private key.
struct PuttyKeyFixture {
    std::string_view Name;  // key type, format version and encryption, e.g. "rsa-v3-aes"
    std::string_view Ppk;
    std::string_view OpenSsh;
    bool Encrypted = false;
};

// Test names show the key file's name.
inline void PrintTo(const PuttyKeyFixture& key, std::ostream* out) { *out << key.Name; }

// RSA 2048, ECDSA P-256 and P-384 and Ed25519 keys, each in versions 2 and 3, plain and encrypted.
[[nodiscard]] const std::vector<PuttyKeyFixture>& PuttyKeyFixtures();

// A version 3 file of a DSA key, a type this program does not read.
[[nodiscard]] std::string_view PuttyDsaKey();

}  // namespace wrenhold::ondrel::test
