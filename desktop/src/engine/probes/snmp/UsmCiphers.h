#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The two block ciphers of SNMP v3 privacy, run through OpenSSL without padding.
namespace wrenhold::ondrel {

// AES-128 in CFB mode with 128-bit feedback (RFC 3826): the output is as long as the input.
// The key is 16 octets and the vector 16 octets.
[[nodiscard]] std::vector<std::uint8_t> AesCfb128(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                                  std::span<const std::uint8_t> input, bool encrypting);

// DES in CBC mode (RFC 3414 section 8) over whole 8-octet blocks. The key is 8 octets and the
// vector 8 octets. OpenSSL keeps DES in its legacy provider, which is loaded into a library
// context of this function's own, so the rest of the program keeps OpenSSL's default choice of
// algorithms; when that provider is missing, this fails with an OndrelException saying so.
[[nodiscard]] std::vector<std::uint8_t> DesCbc(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                               std::span<const std::uint8_t> input, bool encrypting);

}  // namespace wrenhold::ondrel
