// Run by CTest with OPENSSL_MODULES naming a folder without OpenSSL's legacy module, as on a
// system that lacks it: DES privacy must then fail in words, and AES must still work.
#include "engine/probes/snmp/SnmpUsm.h"

#include "engine/probes/snmp/SnmpTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace wrenhold::ondrel {
namespace {

TEST(DesWithoutLegacyTest, DesPrivacyIsRefusedInWordsAndAesStillWorks) {
    if (std::getenv("OPENSSL_MODULES") == nullptr) {
        GTEST_SKIP() << "runs from CTest only, with OPENSSL_MODULES naming a folder without the legacy module";
    }
    const std::vector<std::uint8_t> key(16, 0x42);
    const std::vector<std::uint8_t> plain(20, 0x30);
    const auto message = testing::RefusalOf([&] { (void)SnmpUsm::Encrypt(SnmpPrivacy::Des, key, 1, 2, plain); });
    EXPECT_EQ(message,
              "SNMP v3 privacy with DES needs OpenSSL's legacy provider, which could not be loaded on this computer. "
              "Install OpenSSL's legacy module (legacy.so in OpenSSL's modules folder), or use AES privacy for this "
              "user on the device and in the monitor.");
    EXPECT_EQ(testing::RefusalOf([&] {
                  (void)SnmpUsm::Decrypt(SnmpPrivacy::Des, key, 1, 2, std::vector<std::uint8_t>(8, 0),
                                         std::vector<std::uint8_t>(8, 0));
              }),
              message);
    const auto aes = SnmpUsm::Encrypt(SnmpPrivacy::Aes, key, 1, 2, plain);
    EXPECT_EQ(SnmpUsm::Decrypt(SnmpPrivacy::Aes, key, 1, 2, aes.Salt, aes.Ciphertext), plain);
}

}  // namespace
}  // namespace wrenhold::ondrel
