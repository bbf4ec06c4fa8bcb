#include "core/crypto/Random.h"

#include "core/crypto/Sha256.h"

#include <openssl/rand.h>

#include <climits>
#include <stdexcept>

namespace wrenhold::core {

std::vector<unsigned char> RandomBytes(std::size_t byteCount) {
    std::vector<unsigned char> bytes(byteCount);
    if (byteCount > static_cast<std::size_t>(INT_MAX) ||
        RAND_bytes(bytes.data(), static_cast<int>(byteCount)) != 1) {
        throw std::runtime_error("The system's random source gave no random bytes.");
    }
    return bytes;
}

std::string RandomHex(std::size_t byteCount) {
    return ToHex(RandomBytes(byteCount));
}

}  // namespace wrenhold::core
