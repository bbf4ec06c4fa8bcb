#pragma once

#include "core/io/FileDescriptor.h"
#include "core/runtime/CancelToken.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>

namespace wrenhold::core {

// How long a change waits for another process that is changing the secrets: the lock file is
// tried again after Delay, at most Attempts times in all, and never past the change's own time
// limit (see OsSecretStore).
struct LockRetry {
    std::chrono::milliseconds Delay{100};
    int Attempts = 600;
};

// The one lock of this process for the storage guarded by one lock file, shared by every secret
// store object over it so that their read-change-writes run one at a time. Unlike a plain mutex,
// a wait for it ends as soon as the waiter's token is cancelled, so a holder that hangs cannot
// hold up the others past their own time limits.
class SecretStoreProcessLock {
public:
    // Holds the lock from Acquire until it is destroyed.
    class Holder {
    public:
        Holder(Holder&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
        Holder& operator=(Holder&&) = delete;
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
        ~Holder();

    private:
        friend class SecretStoreProcessLock;
        explicit Holder(SecretStoreProcessLock& lock) noexcept : lock_(&lock) {}

        SecretStoreProcessLock* lock_;
    };

    // Waits until the lock is free and takes it. Throws OperationCanceledException carrying the
    // token when the token is cancelled first (or already was).
    [[nodiscard]] Holder Acquire(const CancelToken& token);

private:
    void Release() noexcept;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
};

// The process lock for the lock file at `lockPath`. Paths that name the same file give the same
// lock while any holder keeps it.
[[nodiscard]] std::shared_ptr<SecretStoreProcessLock> ProcessLockFor(const std::filesystem::path& lockPath);

// An exclusive advisory lock (flock) on a lock file, held from construction to destruction, that
// keeps the read-change-write of other processes from crossing ours. Creates the file, and its
// folder, when missing. Throws std::runtime_error when the file stays locked through every
// attempt, std::system_error when it cannot be opened or locked at all, and
// OperationCanceledException carrying the token as soon as the token is cancelled while it waits.
class SecretStoreLockFile {
public:
    SecretStoreLockFile(const std::filesystem::path& lockPath, const LockRetry& retry, const CancelToken& token);

private:
    // Closing the only descriptor of the open file releases the lock.
    FileDescriptor descriptor_;
};

}  // namespace wrenhold::core
