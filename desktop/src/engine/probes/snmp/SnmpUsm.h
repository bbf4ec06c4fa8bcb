#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/crypto/Wiped.h"
#include "engine/probes/snmp/SnmpProtocols.h"

// The user-based security model of SNMP v3 (RFC 3414, with the SHA-2 protocols of RFC 7860 and
// AES of RFC 3826): keys from passwords, message signatures, and DES and AES privacy. The
// operations keep no state; the client decides when each runs.
namespace wrenhold::ondrel {

// A key made from a password; its octets are wiped when it goes.
using SnmpKey = core::Wiped<std::vector<std::uint8_t>>;

// The salt sent as msgPrivacyParameters and the encrypted ScopedPDU.
struct SnmpEncrypted {
    std::vector<std::uint8_t> Salt;
    std::vector<std::uint8_t> Ciphertext;

    friend bool operator==(const SnmpEncrypted&, const SnmpEncrypted&) = default;
};

class SnmpUsm {
public:
    SnmpUsm() = delete;

    // The protocol's digest: SHA-1 for Sha, SHA-2 for its lengths, MD5 for Md5 and anything else.
    [[nodiscard]] static std::vector<std::uint8_t> Hash(SnmpAuth protocol, std::span<const std::uint8_t> octets);

    // RFC 3414 A.2: the digest of 1,048,576 octets made by repeating the password. An empty
    // password fails with an OndrelException.
    [[nodiscard]] static SnmpKey PasswordKey(SnmpAuth protocol, std::string_view password);

    // RFC 3414 2.6: the password's key localised to one engine, digest(Ku, engine id, Ku).
    [[nodiscard]] static SnmpKey LocalKey(SnmpAuth protocol, std::string_view password,
                                          std::span<const std::uint8_t> engineId);

    // The octets of the protocol's signature; 0 for None.
    [[nodiscard]] static std::size_t SignatureLength(SnmpAuth protocol) noexcept;

    // The HMAC of the octets (a whole message with zero octets where its signature goes), cut to
    // the signature's length; empty for None.
    [[nodiscard]] static std::vector<std::uint8_t> Sign(SnmpAuth protocol, std::span<const std::uint8_t> key,
                                                        std::span<const std::uint8_t> octets);

    // Whether a received signature is the one the octets call for, compared in constant time. A
    // signature of any other length does not match, and nothing matches under None.
    [[nodiscard]] static bool SignatureMatches(SnmpAuth protocol, std::span<const std::uint8_t> key,
                                               std::span<const std::uint8_t> octets,
                                               std::span<const std::uint8_t> signature);

    // A fresh salt and the plaintext encrypted: AES-128-CFB for Aes, DES-CBC for anything else.
    // A key shorter than 16 octets fails with std::out_of_range.
    [[nodiscard]] static SnmpEncrypted Encrypt(SnmpPrivacy protocol, std::span<const std::uint8_t> key,
                                               std::int32_t boots, std::int32_t time,
                                               std::span<const std::uint8_t> plaintext);

    // The plaintext of an answer's ciphertext, with the answer's boots, time and salt. DES
    // padding stays on the end, for the reader of the ScopedPDU reads its own length.
    [[nodiscard]] static std::vector<std::uint8_t> Decrypt(SnmpPrivacy protocol, std::span<const std::uint8_t> key,
                                                           std::int32_t boots, std::int32_t time,
                                                           std::span<const std::uint8_t> salt,
                                                           std::span<const std::uint8_t> ciphertext);

    // AES-128 in CFB mode with 128-bit feedback, no padding, keyed with the key's first 16 octets.
    [[nodiscard]] static std::vector<std::uint8_t> Cfb(std::span<const std::uint8_t> key,
                                                       std::span<const std::uint8_t> iv,
                                                       std::span<const std::uint8_t> octets, bool encrypting);

    // RFC 3826 3.1.2.1: boots and time big-endian, then the 8 salt octets.
    [[nodiscard]] static std::array<std::uint8_t, 16> AesIv(std::int32_t boots, std::int32_t time,
                                                            std::span<const std::uint8_t> salt);

    // RFC 3414 8.1.1.1: the privacy key's octets 8 to 15, each XOR the salt's octet.
    [[nodiscard]] static std::array<std::uint8_t, 8> DesIv(std::span<const std::uint8_t> key,
                                                           std::span<const std::uint8_t> salt);
};

}  // namespace wrenhold::ondrel
