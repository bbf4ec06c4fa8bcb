#include "engine/probes/snmp/SnmpUsm.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/crypto/Random.h"
#include "engine/probes/snmp/UsmCiphers.h"
#include "engine/probes/ssh/OpenSslHandles.h"
#include "engine/project/OndrelException.h"

namespace wrenhold::ondrel {
namespace {

constexpr std::size_t PasswordBlock = 1'048'576;
constexpr std::size_t DigestChunk = 64;  // octets fed to the digest at a time; any size gives the same digest
constexpr std::size_t SaltLength = 8;
constexpr std::size_t AesKeyLength = 16;
constexpr std::size_t DesKeyLength = 8;
constexpr std::size_t DesBlock = 8;
constexpr std::size_t PrivacyKeyMinimum = 16;  // AES takes 16 key octets; DES 8 for the key and 8 for its vector

const EVP_MD* Digest(SnmpAuth protocol) noexcept {
    switch (protocol) {
        case SnmpAuth::Sha: return EVP_sha1();
        case SnmpAuth::Sha256: return EVP_sha256();
        case SnmpAuth::Sha384: return EVP_sha384();
        case SnmpAuth::Sha512: return EVP_sha512();
        case SnmpAuth::Md5:
        case SnmpAuth::None: break;
    }
    return EVP_md5();
}

[[noreturn]] void CryptoFailure(const char* what) {
    throw std::runtime_error(std::string("OpenSSL could not ") + what + ".");
}

void CheckPrivacyKey(std::span<const std::uint8_t> key) {
    if (key.size() < PrivacyKeyMinimum) {
        throw std::out_of_range("The SNMP v3 privacy key is shorter than 16 octets.");
    }
}

std::array<std::uint8_t, 4> BigEndian(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

}  // namespace

std::vector<std::uint8_t> SnmpUsm::Hash(SnmpAuth protocol, std::span<const std::uint8_t> octets) {
    std::vector<std::uint8_t> digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(octets.data(), octets.size(), digest.data(), &length, Digest(protocol), nullptr) != 1) {
        CryptoFailure("compute a digest");
    }
    digest.resize(length);
    return digest;
}

SnmpKey SnmpUsm::PasswordKey(SnmpAuth protocol, std::string_view password) {
    if (password.empty()) {
        throw OndrelException("An SNMP v3 password can not be empty.");
    }
    // The 1 MiB of repeated password is fed to the digest a chunk at a time rather than held whole.
    const openssl::DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), Digest(protocol), nullptr) != 1) {
        CryptoFailure("start a digest");
    }
    core::Wiped<std::vector<std::uint8_t>> chunk{std::vector<std::uint8_t>(DigestChunk)};
    std::size_t next = 0;  // the password's octet that comes next
    for (std::size_t fed = 0; fed < PasswordBlock; fed += DigestChunk) {
        for (auto& octet : chunk.Get()) {
            octet = static_cast<std::uint8_t>(password[next]);
            next = next + 1 == password.size() ? 0 : next + 1;
        }
        if (EVP_DigestUpdate(context.get(), chunk.Get().data(), DigestChunk) != 1) {
            CryptoFailure("compute a digest");
        }
    }
    SnmpKey key{std::vector<std::uint8_t>(EVP_MAX_MD_SIZE)};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), key.Get().data(), &length) != 1) {
        CryptoFailure("compute a digest");
    }
    key.Get().resize(length);
    return key;
}

SnmpKey SnmpUsm::LocalKey(SnmpAuth protocol, std::string_view password, std::span<const std::uint8_t> engineId) {
    SnmpKey passwordKey = PasswordKey(protocol, password);
    const auto& ku = passwordKey.Get();
    SnmpKey material{std::vector<std::uint8_t>{}};
    material.Get().reserve(2 * ku.size() + engineId.size());
    material.Get().insert(material.Get().end(), ku.begin(), ku.end());
    material.Get().insert(material.Get().end(), engineId.begin(), engineId.end());
    material.Get().insert(material.Get().end(), ku.begin(), ku.end());
    return SnmpKey(Hash(protocol, material.Get()));
}

std::size_t SnmpUsm::SignatureLength(SnmpAuth protocol) noexcept {
    switch (protocol) {
        case SnmpAuth::Md5:
        case SnmpAuth::Sha: return 12;
        case SnmpAuth::Sha256: return 24;
        case SnmpAuth::Sha384: return 32;
        case SnmpAuth::Sha512: return 48;
        case SnmpAuth::None: break;
    }
    return 0;
}

std::vector<std::uint8_t> SnmpUsm::Sign(SnmpAuth protocol, std::span<const std::uint8_t> key,
                                        std::span<const std::uint8_t> octets) {
    const std::size_t length = SignatureLength(protocol);
    if (length == 0) {
        return {};
    }
    // OpenSSL reads a null key as no key at all, so an empty one still gets a pointer.
    static constexpr std::uint8_t noKey = 0;
    std::vector<std::uint8_t> mac(EVP_MAX_MD_SIZE);
    unsigned int macLength = 0;
    if (HMAC(Digest(protocol), key.empty() ? &noKey : key.data(), static_cast<int>(key.size()), octets.data(),
             octets.size(), mac.data(), &macLength) == nullptr) {
        CryptoFailure("compute an HMAC");
    }
    mac.resize(length);
    return mac;
}

bool SnmpUsm::SignatureMatches(SnmpAuth protocol, std::span<const std::uint8_t> key,
                               std::span<const std::uint8_t> octets, std::span<const std::uint8_t> signature) {
    const auto expected = Sign(protocol, key, octets);
    return !expected.empty() && signature.size() == expected.size() &&
           CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) == 0;
}

SnmpEncrypted SnmpUsm::Encrypt(SnmpPrivacy protocol, std::span<const std::uint8_t> key, std::int32_t boots,
                               std::int32_t time, std::span<const std::uint8_t> plaintext) {
    CheckPrivacyKey(key);
    SnmpEncrypted encrypted;
    if (protocol == SnmpPrivacy::Aes) {
        encrypted.Salt = core::RandomBytes(SaltLength);
        encrypted.Ciphertext = Cfb(key, AesIv(boots, time, encrypted.Salt), plaintext, true);
        return encrypted;
    }
    // The DES salt is the engine boots and four random octets (RFC 3414 8.1.1.1).
    const auto bootsOctets = BigEndian(boots);
    encrypted.Salt.assign(bootsOctets.begin(), bootsOctets.end());
    const auto random = core::RandomBytes(SaltLength - encrypted.Salt.size());
    encrypted.Salt.insert(encrypted.Salt.end(), random.begin(), random.end());
    std::vector<std::uint8_t> padded(plaintext.begin(), plaintext.end());
    padded.resize((padded.size() + DesBlock - 1) / DesBlock * DesBlock, 0);
    core::Wiped iv(DesIv(key, encrypted.Salt));  // made from the key, so as secret as it
    encrypted.Ciphertext = DesCbc(key.first(DesKeyLength), iv.Get(), padded, true);
    return encrypted;
}

std::vector<std::uint8_t> SnmpUsm::Decrypt(SnmpPrivacy protocol, std::span<const std::uint8_t> key,
                                           std::int32_t boots, std::int32_t time, std::span<const std::uint8_t> salt,
                                           std::span<const std::uint8_t> ciphertext) {
    if (salt.size() != SaltLength) {
        throw OndrelException("The device's answer has a privacy salt that is not 8 bytes, so it can not be decrypted.");
    }
    CheckPrivacyKey(key);
    if (protocol == SnmpPrivacy::Aes) {
        return Cfb(key, AesIv(boots, time, salt), ciphertext, false);
    }
    if (ciphertext.size() % DesBlock != 0) {
        throw OndrelException("The device's answer is not whole DES blocks, so it can not be decrypted.");
    }
    core::Wiped iv(DesIv(key, salt));
    return DesCbc(key.first(DesKeyLength), iv.Get(), ciphertext, false);
}

std::vector<std::uint8_t> SnmpUsm::Cfb(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                       std::span<const std::uint8_t> octets, bool encrypting) {
    if (key.size() < AesKeyLength) {
        throw std::out_of_range("The AES key is shorter than 16 octets.");
    }
    return AesCfb128(key.first(AesKeyLength), iv, octets, encrypting);
}

std::array<std::uint8_t, 16> SnmpUsm::AesIv(std::int32_t boots, std::int32_t time, std::span<const std::uint8_t> salt) {
    if (salt.size() != SaltLength) {
        throw std::invalid_argument("The AES salt must be 8 octets.");
    }
    std::array<std::uint8_t, 16> iv{};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto shift = 24 - 8 * static_cast<int>(i);
        iv[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(boots) >> shift);
        iv[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(time) >> shift);
    }
    std::ranges::copy(salt, iv.begin() + 8);
    return iv;
}

std::array<std::uint8_t, 8> SnmpUsm::DesIv(std::span<const std::uint8_t> key, std::span<const std::uint8_t> salt) {
    CheckPrivacyKey(key);
    if (salt.size() != SaltLength) {
        throw std::invalid_argument("The DES salt must be 8 octets.");
    }
    std::array<std::uint8_t, 8> iv{};
    for (std::size_t i = 0; i < iv.size(); ++i) {
        iv[i] = static_cast<std::uint8_t>(key[DesKeyLength + i] ^ salt[i]);
    }
    return iv;
}

}  // namespace wrenhold::ondrel
