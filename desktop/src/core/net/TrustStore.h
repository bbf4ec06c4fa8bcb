#pragma once

#include "core/UserException.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

// OpenSSL's certificate store (X509_STORE); kept opaque so that OpenSSL's headers stay out of every
// includer.
struct x509_store_st;

namespace wrenhold::core::net {

// A CA file that was asked for could not be read; what() says which and what to do.
class TrustStoreException : public UserException {
public:
    using UserException::UserException;
};

// Drops one reference to a certificate store.
struct TrustedRootsRelease {
    void operator()(x509_store_st* store) const noexcept;
};

// One reference to a store of trusted roots. The store is never changed once it is handed out, and
// OpenSSL's stores may be used by any number of handshakes at once, so every TLS connection may
// verify against the same one. Hand it to OpenSSL only as a connection's verification store
// (SSL_CTX_set1_verify_cert_store, SSL_set1_verify_cert_store), never as a context's own
// certificate store: libraries change that one (curl sets its verification flags on it).
using TrustedRoots = std::unique_ptr<x509_store_st, TrustedRootsRelease>;

// Where the system's roots are: a bundle file and a folder of certificates named by their subject's
// hash, which OpenSSL reads a certificate from when a chain needs it.
struct TrustSources {
    std::filesystem::path File;
    std::filesystem::path Folder;
};

// The trusted roots of every TLS connection of a process, read once and kept: the system's, and the
// roots of each CA file that a setting names instead, kept by the file's path and never mixed with
// the system's. Reading a bundle costs a whole handshake's CPU many times over, so a store is read
// again only when its files have changed: their modification time, size or identity, looked at no
// more often than the recheck interval, however many connections ask in between.
//
// Thread-safe: any thread may ask at any time.
class TrustStore {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::seconds DefaultRecheck{5};

    explicit TrustStore(TrustSources system, std::chrono::steady_clock::duration recheck = DefaultRecheck,
                        Clock clock = {});
    TrustStore(const TrustStore&) = delete;
    TrustStore& operator=(const TrustStore&) = delete;
    ~TrustStore();

    // The one store of the process, over the system's roots where OpenSSL looks for them (or where
    // SSL_CERT_FILE and SSL_CERT_DIR say, as for every OpenSSL program).
    [[nodiscard]] static TrustStore& Process();
    // The given store, or the process's when none is given.
    [[nodiscard]] static TrustStore& OrProcess(TrustStore* given) noexcept;
    // Where OpenSSL looks for the system's roots.
    [[nodiscard]] static TrustSources SystemSources();

    // The roots of the CA file when one is given, else the system's. Throws TrustStoreException when
    // the CA file cannot be read or holds no certificate; missing system roots leave the system's
    // store empty, so that every chain is reported as not trusted.
    [[nodiscard]] TrustedRoots Roots(const std::optional<std::filesystem::path>& caFile);

    // How many times a store has been read from its files, for tests.
    [[nodiscard]] std::uint64_t Loads() const;

private:
    // What identifies the version of a file or folder that a store was read from.
    struct Stamp {
        bool Exists = false;
        std::uint64_t Device = 0;
        std::uint64_t Inode = 0;
        std::int64_t Size = 0;
        std::int64_t ModifiedNanoseconds = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    struct Entry {
        TrustedRoots Store;
        Stamp FileStamp;
        Stamp FolderStamp;
        std::chrono::steady_clock::time_point CheckedAt;
        std::chrono::steady_clock::time_point UsedAt;
    };

    static Stamp StampOf(const std::filesystem::path& path);
    TrustedRoots Current(Entry& entry, const TrustSources& sources, bool system);
    TrustedRoots Load(const TrustSources& sources, bool system);
    void ForgetLeastUsedFile();

    TrustSources system_;
    std::chrono::steady_clock::duration recheck_;
    Clock clock_;
    mutable std::mutex mutex_;
    Entry systemEntry_;
    std::map<std::filesystem::path, Entry> files_;
    std::uint64_t loads_ = 0;
};

}  // namespace wrenhold::core::net
