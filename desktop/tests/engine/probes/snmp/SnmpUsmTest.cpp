#include "engine/probes/snmp/SnmpUsm.h"

#include "engine/probes/snmp/SnmpTesting.h"
#include "engine/project/OndrelException.h"

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using testing::Hex;
using testing::RefusalOf;
using Octets = std::vector<std::uint8_t>;

// The engine id of RFC 3414's key examples.
const Octets RfcEngineId = Hex("00 00 00 00 00 00 00 00 00 00 00 02");

TEST(SnmpUsmTest, KeysFromPasswordsMatchRfc3414) {
    struct Case {
        const char* Name;
        SnmpAuth Protocol;
        Octets PasswordKey;
        Octets LocalKey;
    };
    const Case cases[] = {
        // RFC 3414 A.3.1 and A.3.2.
        {"MD5", SnmpAuth::Md5, Hex("9f af 32 83 88 4e 92 83 4e bc 98 47 d8 ed d9 63"),
         Hex("52 6f 5e ed 9f cc e2 6f 89 64 c2 93 07 87 d8 2b")},
        {"SHA", SnmpAuth::Sha, Hex("9f b5 cc 03 81 49 7b 37 93 52 89 39 ff 78 8d 5d 79 14 52 11"),
         Hex("66 95 fe bc 92 88 e3 62 82 23 5f c7 15 1f 12 84 97 b3 8f 3f")},
        // RFC 7860 gives no example; these were computed with Python's hashlib by the same steps.
        {"SHA-256", SnmpAuth::Sha256, Hex("ab51014d1e077f6017df2b12bee5f5aa72993177e9bb569c4dff5a4ca0b4afac"),
         Hex("8982e0e549e866db361a6b625d84cccc11162d453ee8ce3a6445c2d6776f0f8b")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SnmpUsm::PasswordKey(c.Protocol, "maplesyrup").Get(), c.PasswordKey) << c.Name;
        EXPECT_EQ(SnmpUsm::LocalKey(c.Protocol, "maplesyrup", RfcEngineId).Get(), c.LocalKey) << c.Name;
    }
}

TEST(SnmpUsmTest, ThePasswordIsRepeatedToExactlyOneMebibyte) {
    constexpr std::size_t Block = 1'048'576;
    const std::string one = "x";
    EXPECT_EQ(SnmpUsm::PasswordKey(SnmpAuth::Sha, one).Get(), SnmpUsm::Hash(SnmpAuth::Sha, Octets(Block, 'x')));
    // A password longer than the block is cut to it, so one octet more changes nothing.
    std::string longer(Block + 1, 'a');
    longer[Block] = 'b';
    EXPECT_EQ(SnmpUsm::PasswordKey(SnmpAuth::Md5, longer).Get(),
              SnmpUsm::PasswordKey(SnmpAuth::Md5, std::string(Block, 'a')).Get());
    // A password that does not divide the block ends with a cut copy.
    const std::string seven = "abcdefg";
    Octets block;
    while (block.size() < Block) {
        block.push_back(static_cast<std::uint8_t>(seven[block.size() % seven.size()]));
    }
    EXPECT_EQ(SnmpUsm::PasswordKey(SnmpAuth::Sha512, seven).Get(), SnmpUsm::Hash(SnmpAuth::Sha512, block));
}

TEST(SnmpUsmTest, AnEmptyPasswordIsRefused) {
    EXPECT_EQ(RefusalOf([] { (void)SnmpUsm::PasswordKey(SnmpAuth::Sha, ""); }), "An SNMP v3 password can not be empty.");
    EXPECT_EQ(RefusalOf([] { (void)SnmpUsm::LocalKey(SnmpAuth::Md5, "", RfcEngineId); }),
              "An SNMP v3 password can not be empty.");
}

TEST(SnmpUsmTest, EachProtocolHasItsDigestKeyAndSignatureLength) {
    struct Case {
        SnmpAuth Protocol;
        std::size_t KeyLength;
        std::size_t SignatureLength;
    };
    const Case cases[] = {
        {SnmpAuth::Md5, 16, 12}, {SnmpAuth::Sha, 20, 12}, {SnmpAuth::Sha256, 32, 24},
        {SnmpAuth::Sha384, 48, 32}, {SnmpAuth::Sha512, 64, 48}, {SnmpAuth::None, 16, 0},
    };
    for (const auto& c : cases) {
        const auto name = static_cast<int>(c.Protocol);
        EXPECT_EQ(SnmpUsm::LocalKey(c.Protocol, "authpass123", RfcEngineId).Get().size(), c.KeyLength) << name;
        EXPECT_EQ(SnmpUsm::SignatureLength(c.Protocol), c.SignatureLength) << name;
        EXPECT_EQ(SnmpUsm::Sign(c.Protocol, Octets(c.KeyLength, 1), Hex("30 00")).size(), c.SignatureLength) << name;
    }
    // None and any unknown value hash with MD5.
    EXPECT_EQ(SnmpUsm::Hash(SnmpAuth::None, {}), Hex("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(SnmpUsm::Hash(static_cast<SnmpAuth>(3), {}), Hex("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST(SnmpUsmTest, SignaturesAreTheHmacCutToTheProtocolsLength) {
    // RFC 2202 and RFC 4231 test case 1: "Hi There" under a key of 0x0b octets.
    const std::string hiThere = "Hi There";
    const Octets data(hiThere.begin(), hiThere.end());
    struct Case {
        SnmpAuth Protocol;
        std::size_t KeyLength;
        Octets Hmac;
    };
    const Case cases[] = {
        {SnmpAuth::Md5, 16, Hex("9294727a3638bb1c13f48ef8158bfc9d")},
        {SnmpAuth::Sha, 20, Hex("b617318655057264e28bc0b6fb378c8ef146be00")},
        {SnmpAuth::Sha256, 20, Hex("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7")},
        {SnmpAuth::Sha384, 20,
         Hex("afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6")},
        {SnmpAuth::Sha512, 20,
         Hex("87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854")},
    };
    for (const auto& c : cases) {
        const auto length = SnmpUsm::SignatureLength(c.Protocol);
        const Octets expected(c.Hmac.begin(), c.Hmac.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(SnmpUsm::Sign(c.Protocol, Octets(c.KeyLength, 0x0b), data), expected) << static_cast<int>(c.Protocol);
    }
    EXPECT_TRUE(SnmpUsm::Sign(SnmpAuth::None, Octets(16, 0x0b), data).empty());
}

TEST(SnmpUsmTest, OnlyTheExactSignatureOfTheRightLengthMatches) {
    const auto key = SnmpUsm::LocalKey(SnmpAuth::Sha256, "authpass123", RfcEngineId);
    const auto message = Hex("30 0A 02 01 03 04 05 68 65 6C 6C 6F");
    const auto signature = SnmpUsm::Sign(SnmpAuth::Sha256, key.Get(), message);
    ASSERT_EQ(signature.size(), 24U);
    EXPECT_TRUE(SnmpUsm::SignatureMatches(SnmpAuth::Sha256, key.Get(), message, signature));

    struct Case {
        const char* Name;
        Octets Signature;
    };
    auto flipped = signature;
    flipped.back() ^= 0x80;
    auto longer = signature;
    longer.push_back(0);
    const auto fullHmacLength = Octets(32, 0);
    const Case cases[] = {
        {"empty", {}},
        {"one octet", Octets(signature.begin(), signature.begin() + 1)},
        {"one octet short", Octets(signature.begin(), signature.end() - 1)},
        {"one octet long", longer},
        {"the whole HMAC's length", fullHmacLength},
        {"far too long", Octets(4096, 0xAB)},
        {"last bit changed", flipped},
        {"zeros", Octets(24, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(SnmpUsm::SignatureMatches(SnmpAuth::Sha256, key.Get(), message, c.Signature)) << c.Name;
    }
    // Another key or another protocol gives another signature.
    const auto other = SnmpUsm::LocalKey(SnmpAuth::Sha256, "authpass124", RfcEngineId);
    EXPECT_FALSE(SnmpUsm::SignatureMatches(SnmpAuth::Sha256, other.Get(), message, signature));
    EXPECT_FALSE(SnmpUsm::SignatureMatches(SnmpAuth::Sha384, key.Get(), message, signature));
    // Without a protocol nothing is signed, so nothing matches, not even no signature.
    EXPECT_FALSE(SnmpUsm::SignatureMatches(SnmpAuth::None, key.Get(), message, {}));
}

TEST(SnmpUsmTest, AesCfbMatchesTheNistVectorThroughTheRfc3826Vector) {
    // RFC 3826 gives no example, so NIST SP 800-38A F.3.13 (CFB128-AES128.Encrypt) stands in:
    // its vector 000102...0F is boots 0x00010203, time 0x04050607 and the salt 08...0F. The
    // 20-octet text ends inside the second block; `openssl enc -aes-128-cfb -nopad` agrees.
    const auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c 000102030405060708090a0b0c0d0e0f");
    const auto salt = Hex("08090a0b0c0d0e0f");
    const auto plain = Hex("6bc1bee22e409f96e93d7e117393172a ae2d8a57");
    const auto cipher = Hex("3b3fd92eb72dad20333449f8e83cfb4a c8a64537");
    const auto iv = SnmpUsm::AesIv(0x00010203, 0x04050607, salt);
    EXPECT_EQ(Octets(iv.begin(), iv.end()), Hex("000102030405060708090a0b0c0d0e0f"));
    EXPECT_EQ(SnmpUsm::Cfb(key, iv, plain, true), cipher);
    EXPECT_EQ(SnmpUsm::Decrypt(SnmpPrivacy::Aes, key, 0x00010203, 0x04050607, salt, cipher), plain);
}

TEST(SnmpUsmTest, DesCbcMatchesTheFips81Vector) {
    // FIPS 81's CBC example: key 0123456789ABCDEF, vector 1234567890ABCDEF, "Now is the time for all ".
    // The privacy key's second half XOR the salt must give that vector.
    const auto salt = Hex("00000001 00000002");
    const auto key = Hex("0123456789abcdef 12345679 90abcded");
    const auto iv = SnmpUsm::DesIv(key, salt);
    EXPECT_EQ(Octets(iv.begin(), iv.end()), Hex("1234567890abcdef"));
    const std::string text = "Now is the time for all ";
    const auto cipher = Hex("e5c7cdde872bf27c 43e934008c389c0f 683788499a7c05f6");
    EXPECT_EQ(SnmpUsm::Decrypt(SnmpPrivacy::Des, key, 1, 2, salt, cipher), Octets(text.begin(), text.end()));
}

TEST(SnmpUsmTest, DesLeavesOpenSslsDefaultAlgorithmsAsTheyWere) {
    const auto key = SnmpUsm::LocalKey(SnmpAuth::Md5, "privpass123", RfcEngineId);
    (void)SnmpUsm::Encrypt(SnmpPrivacy::Des, key.Get(), 1, 2, Octets(8, 0));
    EVP_CIPHER* des = EVP_CIPHER_fetch(nullptr, "DES-CBC", nullptr);
    EXPECT_EQ(des, nullptr) << "the legacy provider was loaded into OpenSSL's default library context";
    EVP_CIPHER_free(des);
    ERR_clear_error();  // the failed fetch left its reason on this thread's queue
}

TEST(SnmpUsmTest, EncryptionRoundTripsWithAFreshSaltEachTime) {
    const auto key = SnmpUsm::LocalKey(SnmpAuth::Sha256, "privpass123", RfcEngineId);
    Octets plain;
    for (std::uint8_t i = 0; i < 20; ++i) {
        plain.push_back(i);
    }
    struct Case {
        SnmpPrivacy Protocol;
        std::size_t CipherLength;
        Octets Plain;  // what decryption gives: DES keeps its zero padding
    };
    auto padded = plain;
    padded.resize(24, 0);
    const Case cases[] = {{SnmpPrivacy::Aes, 20, plain}, {SnmpPrivacy::Des, 24, padded}};
    for (const auto& c : cases) {
        const auto name = static_cast<int>(c.Protocol);
        const auto first = SnmpUsm::Encrypt(c.Protocol, key.Get(), 7, 1000, plain);
        const auto second = SnmpUsm::Encrypt(c.Protocol, key.Get(), 7, 1000, plain);
        EXPECT_EQ(first.Salt.size(), 8U) << name;
        EXPECT_EQ(first.Ciphertext.size(), c.CipherLength) << name;
        EXPECT_NE(first.Salt, second.Salt) << name;
        EXPECT_NE(first.Ciphertext, second.Ciphertext) << name;
        EXPECT_NE(first.Ciphertext, Octets(plain.begin(), plain.end())) << name;
        EXPECT_EQ(SnmpUsm::Decrypt(c.Protocol, key.Get(), 7, 1000, first.Salt, first.Ciphertext), c.Plain) << name;
    }
    // The DES salt begins with the engine boots.
    const auto des = SnmpUsm::Encrypt(SnmpPrivacy::Des, key.Get(), 0x01020304, 0, plain);
    EXPECT_EQ(Octets(des.Salt.begin(), des.Salt.begin() + 4), Hex("01020304"));
    // Whole DES blocks get no padding, and an empty text stays empty.
    EXPECT_EQ(SnmpUsm::Encrypt(SnmpPrivacy::Des, key.Get(), 1, 1, Octets(16, 1)).Ciphertext.size(), 16U);
    EXPECT_TRUE(SnmpUsm::Encrypt(SnmpPrivacy::Aes, key.Get(), 1, 1, {}).Ciphertext.empty());
    // AES takes the first 16 octets of the privacy key only.
    const Octets firstHalf(key.Get().begin(), key.Get().begin() + 16);
    const auto aes = SnmpUsm::Encrypt(SnmpPrivacy::Aes, key.Get(), 7, 1000, plain);
    EXPECT_EQ(SnmpUsm::Decrypt(SnmpPrivacy::Aes, firstHalf, 7, 1000, aes.Salt, aes.Ciphertext), plain);
}

TEST(SnmpUsmTest, AnAesCiphertextOfAnyLengthDecryptsToTheSameLength) {
    const Octets key(16, 0x42);
    EXPECT_EQ(SnmpUsm::Decrypt(SnmpPrivacy::Aes, key, 1, 2, Octets(8, 0), Octets(23, 0x55)).size(), 23U);
}

TEST(SnmpUsmTest, AnswersThatCanNotBeDecryptedAreRefusedInTheUsersWords) {
    const Octets key(16, 0x42);
    constexpr auto BadSalt = "The device's answer has a privacy salt that is not 8 bytes, so it can not be decrypted.";
    constexpr auto NotWhole = "The device's answer is not whole DES blocks, so it can not be decrypted.";
    struct Case {
        const char* Name;
        SnmpPrivacy Protocol;
        std::size_t SaltLength;
        std::size_t CipherLength;
        const char* Message;
    };
    const Case cases[] = {
        {"AES salt of 7", SnmpPrivacy::Aes, 7, 16, BadSalt},
        {"AES salt of 9", SnmpPrivacy::Aes, 9, 16, BadSalt},
        {"DES salt of 7", SnmpPrivacy::Des, 7, 16, BadSalt},
        {"DES salt of 9", SnmpPrivacy::Des, 9, 16, BadSalt},
        {"no salt", SnmpPrivacy::Des, 0, 16, BadSalt},
        {"DES of 23 octets", SnmpPrivacy::Des, 8, 23, NotWhole},
        {"DES of 1 octet", SnmpPrivacy::Des, 8, 1, NotWhole},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RefusalOf([&] {
                      (void)SnmpUsm::Decrypt(c.Protocol, key, 1, 2, Octets(c.SaltLength, 0), Octets(c.CipherLength, 0));
                  }),
                  c.Message)
            << c.Name;
    }
}

TEST(SnmpUsmTest, APrivacyKeyShorterThan16OctetsIsOutOfRange) {
    for (const std::size_t length : {0U, 8U, 15U}) {
        const Octets key(length, 1);
        EXPECT_THROW((void)SnmpUsm::Encrypt(SnmpPrivacy::Aes, key, 1, 2, Octets(16, 0)), std::out_of_range) << length;
        EXPECT_THROW((void)SnmpUsm::Encrypt(SnmpPrivacy::Des, key, 1, 2, Octets(16, 0)), std::out_of_range) << length;
        EXPECT_THROW((void)SnmpUsm::Decrypt(SnmpPrivacy::Des, key, 1, 2, Octets(8, 0), Octets(16, 0)), std::out_of_range)
            << length;
    }
}

}  // namespace
}  // namespace wrenhold::ondrel
