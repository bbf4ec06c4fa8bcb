#include "engine/probes/snmp/UsmCiphers.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/probes/ssh/OpenSslHandles.h"
#include "engine/project/OndrelException.h"

namespace wrenhold::ondrel {
namespace {

struct LibraryContextDeleter {
    void operator()(OSSL_LIB_CTX* context) const noexcept { OSSL_LIB_CTX_free(context); }
};
struct ProviderDeleter {
    void operator()(OSSL_PROVIDER* provider) const noexcept { OSSL_PROVIDER_unload(provider); }
};
struct CipherDeleter {
    void operator()(EVP_CIPHER* cipher) const noexcept { EVP_CIPHER_free(cipher); }
};

// DES-CBC fetched once from a library context that has the legacy provider and the default
// one (loading a provider by name turns off the implicit default). Members are released in
// reverse order: the cipher, the providers, then the context.
class LegacyDes {
public:
    LegacyDes()
        : context_(OSSL_LIB_CTX_new()),
          defaults_(context_ ? OSSL_PROVIDER_load(context_.get(), "default") : nullptr),
          legacy_(defaults_ ? OSSL_PROVIDER_load(context_.get(), "legacy") : nullptr),
          cipher_(legacy_ ? EVP_CIPHER_fetch(context_.get(), "DES-CBC", nullptr) : nullptr) {
        if (!cipher_) {
            ERR_clear_error();  // the reason is told in words at each use; a stale entry would mislead TLS code
        }
    }

    [[nodiscard]] const EVP_CIPHER& Cipher() const {
        if (!cipher_) {
            throw OndrelException(
                "SNMP v3 privacy with DES needs OpenSSL's legacy provider, which could not be loaded on this "
                "computer. Install OpenSSL's legacy module (legacy.so in OpenSSL's modules folder), or use AES "
                "privacy for this user on the device and in the monitor.");
        }
        return *cipher_;
    }

private:
    std::unique_ptr<OSSL_LIB_CTX, LibraryContextDeleter> context_;
    std::unique_ptr<OSSL_PROVIDER, ProviderDeleter> defaults_;
    std::unique_ptr<OSSL_PROVIDER, ProviderDeleter> legacy_;
    std::unique_ptr<EVP_CIPHER, CipherDeleter> cipher_;
};

const LegacyDes& Des() {
    static const LegacyDes des;
    return des;
}

[[noreturn]] void CryptoFailure(const char* what) {
    throw std::runtime_error(std::string("OpenSSL could not ") + what + ".");
}

std::vector<std::uint8_t> Run(const EVP_CIPHER& cipher, std::span<const std::uint8_t> key,
                              std::span<const std::uint8_t> iv, std::span<const std::uint8_t> input, bool encrypting,
                              const char* name) {
    if (key.size() != static_cast<std::size_t>(EVP_CIPHER_get_key_length(&cipher)) ||
        iv.size() != static_cast<std::size_t>(EVP_CIPHER_get_iv_length(&cipher))) {
        throw std::invalid_argument(std::string("The ") + name + " key or vector has the wrong length.");
    }
    if (input.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error(std::string("The octets are too many to run through ") + name + " at once.");
    }
    const openssl::CipherContext context(EVP_CIPHER_CTX_new());
    if (!context || EVP_CipherInit_ex2(context.get(), &cipher, key.data(), iv.data(), encrypting ? 1 : 0, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        CryptoFailure("start the cipher");
    }
    // OpenSSL wants room for one block more than the input; without padding it writes the input's length.
    std::vector<std::uint8_t> output(input.size() + static_cast<std::size_t>(EVP_CIPHER_get_block_size(&cipher)));
    int written = 0;
    int finalWritten = 0;
    if (EVP_CipherUpdate(context.get(), output.data(), &written, input.data(), static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) != 1) {
        CryptoFailure("run the cipher");
    }
    output.resize(static_cast<std::size_t>(written + finalWritten));
    return output;
}

}  // namespace

std::vector<std::uint8_t> AesCfb128(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                    std::span<const std::uint8_t> input, bool encrypting) {
    return Run(*EVP_aes_128_cfb128(), key, iv, input, encrypting, "AES-128-CFB");
}

std::vector<std::uint8_t> DesCbc(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                 std::span<const std::uint8_t> input, bool encrypting) {
    return Run(Des().Cipher(), key, iv, input, encrypting, "DES-CBC");
}

}  // namespace wrenhold::ondrel
