#include "core/secrets/OsSecretStore.h"

#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/secrets/SecretMap.h"
#include "core/secrets/SecretServiceStorage.h"
#include "core/secrets/SecureStoreUnavailableException.h"
#include "core/text/Text.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace wrenhold::core {
namespace {

// Reading takes no lock file: the storage replaces its blob whole, so a read never sees half a
// change, and a read neither waits for another process nor creates anything.
enum class Access { Read, Change };

}  // namespace

struct OsSecretStore::State {
    std::filesystem::path LockPath;
    StorageFactory MakeStorage;
    LockRetry Retry;
    std::chrono::milliseconds TimeLimit{};
    // Shared with every other store object of this process over the same lock file.
    std::shared_ptr<SecretStoreProcessLock> Lock;
    // Made on the first operation, under Lock.
    std::unique_ptr<ISecretStorage> Storage;

    ISecretStorage& EnsureStorage() {
        if (!Storage) {
            Storage = MakeStorage();
            if (!Storage) {
                throw std::logic_error("The secret store's storage factory made no storage.");
            }
        }
        return *Storage;
    }

    SecretMap ReadAll(const CancelToken& token) {
        const auto blob = EnsureStorage().Read(token);
        if (!blob || blob->empty()) {
            return {};
        }
        return ParseSecretMap(*blob);
    }

    // An empty map clears the storage, so that no empty blob is ever kept.
    void WriteAll(const SecretMap& map, const CancelToken& token) {
        if (map.empty()) {
            EnsureStorage().Clear(token);
        } else {
            EnsureStorage().Write(WriteSecretMap(map), token);
        }
    }

    // Runs one operation: `work` with the storage, under the process lock and, for a change, the
    // lock file, and all of it within the time limit. A failure of the storage (its own, the lock
    // file's, or the time limit running out) gives what `onFailure` makes of it; running out of
    // memory, a mistake of the program and the caller's cancellation go on up unchanged.
    template <typename Work, typename OnFailure>
    auto Run(const CancelToken& caller, Access access, Work work, OnFailure onFailure)
        -> std::invoke_result_t<Work&, const CancelToken&> {
        try {
            CancelSource limit{caller};
            limit.CancelAfter(TimeLimit);
            try {
                const auto holder = Lock->Acquire(limit.Token());
                std::optional<SecretStoreLockFile> lockFile;
                if (access == Access::Change) {
                    lockFile.emplace(LockPath, Retry, limit.Token());
                }
                return work(limit.Token());
            } catch (const OperationCanceledException&) {
                if (caller.IsCancellationRequested()) {
                    throw OperationCanceledException(caller);
                }
                throw std::runtime_error(std::string(NoAnswerMessage));
            }
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::logic_error&) {
            throw;
        } catch (const OperationCanceledException&) {
            throw;
        } catch (const std::exception&) {
            return onFailure(std::current_exception());
        }
    }
};

OsSecretStore::OsSecretStore(std::filesystem::path dataFolder)
    : OsSecretStore(std::move(dataFolder), [] { return std::make_unique<SecretServiceStorage>(); }) {}

OsSecretStore::OsSecretStore(std::filesystem::path dataFolder, StorageFactory makeStorage, LockRetry retry,
                             std::chrono::milliseconds timeLimit)
    : state_(std::make_unique<State>()) {
    state_->LockPath = std::move(dataFolder) / LockFileName;
    state_->MakeStorage = std::move(makeStorage);
    state_->Retry = retry;
    state_->TimeLimit = timeLimit;
    state_->Lock = ProcessLockFor(state_->LockPath);
}

OsSecretStore::~OsSecretStore() = default;

std::optional<std::string> OsSecretStore::Get(std::string_view name, const CancelToken& token) {
    return state_->Run(
        token, Access::Read,
        [&](const CancelToken& limit) -> std::optional<std::string> {
            auto map = state_->ReadAll(limit);
            const auto found = map.find(name);
            if (found == map.end()) {
                return std::nullopt;
            }
            return std::move(found->second);
        },
        [](const std::exception_ptr&) -> std::optional<std::string> { return std::nullopt; });
}

void OsSecretStore::Set(std::string_view name, std::string_view secret, const CancelToken& token) {
    if (text::FirstInvalidUtf8(name) || text::FirstInvalidUtf8(secret)) {
        throw std::invalid_argument("A secret's name and the secret itself must be UTF-8 text.");
    }
    state_->Run(
        token, Access::Change,
        [&](const CancelToken& limit) {
            auto map = state_->ReadAll(limit);
            map.insert_or_assign(std::string(name), std::string(secret));
            state_->WriteAll(map, limit);
        },
        [](const std::exception_ptr& failure) { throw SecureStoreUnavailableException(failure); });
}

bool OsSecretStore::Remove(std::string_view name, const CancelToken& token) {
    return state_->Run(
        token, Access::Change,
        [&](const CancelToken& limit) {
            auto map = state_->ReadAll(limit);
            const auto found = map.find(name);
            if (found == map.end()) {
                return false;
            }
            map.erase(found);
            state_->WriteAll(map, limit);
            return true;
        },
        [](const std::exception_ptr&) { return false; });
}

}  // namespace wrenhold::core
