#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace wrenhold::core {

// `byteCount` bytes from the operating system's cryptographic random source, for salts and nonces.
[[nodiscard]] std::vector<unsigned char> RandomBytes(std::size_t byteCount);

// `byteCount` bytes from the operating system's cryptographic random source, as 2 × byteCount
// lower-case hexadecimal digits. For tokens and unguessable file names.
[[nodiscard]] std::string RandomHex(std::size_t byteCount);

}  // namespace wrenhold::core
