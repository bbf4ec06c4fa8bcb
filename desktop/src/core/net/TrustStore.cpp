#include "core/net/TrustStore.h"

#include "core/text/Text.h"

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

namespace wrenhold::core::net {

namespace {

// CA files are few (one per setting); the bound only keeps a long run that meets many from growing.
constexpr std::size_t MaxFiles = 16;

// OpenSSL's error queue is per thread and read by whatever runs next on it, such as a handshake;
// what loading a store leaves there must not be taken for that handshake's failure.
class ErrorQueueMark {
public:
    ErrorQueueMark() { ERR_set_mark(); }
    ErrorQueueMark(const ErrorQueueMark&) = delete;
    ErrorQueueMark& operator=(const ErrorQueueMark&) = delete;
    ~ErrorQueueMark() { ERR_pop_to_mark(); }
};

TrustedRoots NewStore() {
    TrustedRoots store(X509_STORE_new());
    if (!store) {
        throw std::bad_alloc();
    }
    return store;
}

TrustedRoots AnotherReference(x509_store_st* store) {
    if (X509_STORE_up_ref(store) != 1) {
        throw std::bad_alloc();
    }
    return TrustedRoots(store);
}

std::string PathWords(const std::filesystem::path& path) { return text::ToValidUtf8(path.string()); }

}  // namespace

void TrustedRootsRelease::operator()(x509_store_st* store) const noexcept { X509_STORE_free(store); }

TrustStore::TrustStore(TrustSources system, std::chrono::steady_clock::duration recheck, Clock clock)
    : system_(std::move(system)),
      recheck_(recheck),
      clock_(clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); }) {}

TrustStore::~TrustStore() = default;

TrustSources TrustStore::SystemSources() {
    // Started before the process's store exists, so that OpenSSL's own clean-up at exit runs after
    // the store has been freed.
    OPENSSL_init_crypto(0, nullptr);
    const auto chosen = [](const char* variable, const char* fallback) {
        const char* value = std::getenv(variable);
        return std::filesystem::path(value != nullptr && *value != '\0' ? value : fallback);
    };
    return TrustSources{.File = chosen(X509_get_default_cert_file_env(), X509_get_default_cert_file()),
                        .Folder = chosen(X509_get_default_cert_dir_env(), X509_get_default_cert_dir())};
}

TrustStore& TrustStore::Process() {
    static TrustStore process(SystemSources());
    return process;
}

TrustStore& TrustStore::OrProcess(TrustStore* given) noexcept { return given != nullptr ? *given : Process(); }

TrustedRoots TrustStore::Roots(const std::optional<std::filesystem::path>& caFile) {
    const std::lock_guard lock(mutex_);
    if (!caFile) {
        return Current(systemEntry_, system_, true);
    }
    auto found = files_.find(*caFile);
    if (found == files_.end()) {
        if (files_.size() >= MaxFiles) {
            ForgetLeastUsedFile();
        }
        found = files_.try_emplace(*caFile).first;
    }
    try {
        return Current(found->second, TrustSources{.File = *caFile, .Folder = {}}, false);
    } catch (...) {
        // A file that cannot be read is looked at again by the next connection that names it.
        files_.erase(found);
        throw;
    }
}

std::uint64_t TrustStore::Loads() const {
    const std::lock_guard lock(mutex_);
    return loads_;
}

TrustStore::Stamp TrustStore::StampOf(const std::filesystem::path& path) {
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0) {
        return Stamp{};
    }
    return Stamp{
        .Exists = true,
        .Device = static_cast<std::uint64_t>(status.st_dev),
        .Inode = static_cast<std::uint64_t>(status.st_ino),
        .Size = static_cast<std::int64_t>(status.st_size),
        .ModifiedNanoseconds =
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(status.st_mtim.tv_nsec),
    };
}

TrustedRoots TrustStore::Current(Entry& entry, const TrustSources& sources, bool system) {
    const auto now = clock_();
    entry.UsedAt = now;
    if (entry.Store && now - entry.CheckedAt < recheck_) {
        return AnotherReference(entry.Store.get());
    }
    // Taken before reading, so that a change made while the files are read shows at the next look.
    const Stamp file = StampOf(sources.File);
    const Stamp folder = system ? StampOf(sources.Folder) : Stamp{};
    if (!entry.Store || file != entry.FileStamp || folder != entry.FolderStamp) {
        entry.Store = Load(sources, system);
        entry.FileStamp = file;
        entry.FolderStamp = folder;
    }
    entry.CheckedAt = now;
    return AnotherReference(entry.Store.get());
}

TrustedRoots TrustStore::Load(const TrustSources& sources, bool system) {
    const ErrorQueueMark mark;
    TrustedRoots store = NewStore();
    ++loads_;
    if (system) {
        // What OpenSSL's default paths are: the bundle, and the folder for what it lacks. Either may
        // be missing; a chain is then reported as not trusted.
        if (!sources.File.empty()) {
            static_cast<void>(X509_STORE_load_file(store.get(), sources.File.c_str()));
        }
        if (!sources.Folder.empty()) {
            X509_LOOKUP* folder = X509_STORE_add_lookup(store.get(), X509_LOOKUP_hash_dir());
            if (folder == nullptr) {
                throw std::bad_alloc();
            }
            static_cast<void>(X509_LOOKUP_add_dir(folder, sources.Folder.c_str(), X509_FILETYPE_PEM));
        }
        return store;
    }
    if (X509_STORE_load_file(store.get(), sources.File.c_str()) != 1) {
        std::error_code ignored;
        const char* reason = std::filesystem::exists(sources.File, ignored) ? "it holds no certificate that could be read"
                                                                            : "it does not exist";
        throw TrustStoreException(fmt::format("The CA file \"{}\" could not be read: {}. Check that it exists and holds "
                                              "PEM certificates.",
                                              PathWords(sources.File), reason));
    }
    return store;
}

void TrustStore::ForgetLeastUsedFile() {
    const auto oldest = std::min_element(files_.begin(), files_.end(),
                                         [](const auto& a, const auto& b) { return a.second.UsedAt < b.second.UsedAt; });
    if (oldest != files_.end()) {
        files_.erase(oldest);
    }
}

}  // namespace wrenhold::core::net
