#include "core/secrets/SecretStoreLock.h"

#include "core/runtime/OperationCanceledException.h"

#include <fmt/format.h>

#include <cerrno>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace wrenhold::core {
namespace {

FileDescriptor OpenLockFile(const std::filesystem::path& lockPath) {
    std::filesystem::create_directories(lockPath.parent_path());
    FileDescriptor descriptor(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (descriptor.Get() < 0) {
        throw std::system_error(errno, std::generic_category(), "Could not open the lock file " + lockPath.string());
    }
    return descriptor;
}

// True once the lock is held; false when another process holds it.
bool TryLock(const FileDescriptor& descriptor, const std::filesystem::path& lockPath) {
    while (::flock(descriptor.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return false;
        }
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "Could not lock " + lockPath.string());
        }
    }
    return true;
}

// Waits for the delay; throws OperationCanceledException as soon as the token is cancelled.
void Pause(std::chrono::milliseconds delay, const CancelToken& token) {
    std::mutex mutex;
    std::condition_variable woken;
    bool cancelled = false;
    // Declared before the lock below, so that it is unregistered after the lock is let go: a
    // callback that is running needs the mutex to finish.
    const CancelRegistration wake = token.Register([&] {
        {
            const std::lock_guard guard(mutex);
            cancelled = true;
        }
        woken.notify_all();
    });
    std::unique_lock lock(mutex);
    if (woken.wait_for(lock, delay, [&] { return cancelled; })) {
        throw OperationCanceledException(token);
    }
}

}  // namespace

SecretStoreProcessLock::Holder::~Holder() {
    if (lock_ != nullptr) {
        lock_->Release();
    }
}

SecretStoreProcessLock::Holder SecretStoreProcessLock::Acquire(const CancelToken& token) {
    // Registered before the lock below is taken, and so unregistered after it is let go: the
    // callback takes the mutex, and runs at once on this thread when the token already is cancelled.
    const CancelRegistration wake = token.Register([this] {
        { const std::lock_guard guard(mutex_); }
        changed_.notify_all();
    });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !held_ || token.IsCancellationRequested(); });
    if (token.IsCancellationRequested()) {
        throw OperationCanceledException(token);
    }
    held_ = true;
    return Holder(*this);
}

void SecretStoreProcessLock::Release() noexcept {
    {
        const std::lock_guard guard(mutex_);
        held_ = false;
    }
    changed_.notify_all();
}

std::shared_ptr<SecretStoreProcessLock> ProcessLockFor(const std::filesystem::path& lockPath) {
    static std::mutex registryLock;
    static std::map<std::filesystem::path, std::weak_ptr<SecretStoreProcessLock>> registry;

    const auto key = std::filesystem::absolute(lockPath).lexically_normal();
    const std::lock_guard guard(registryLock);
    auto& slot = registry[key];
    auto shared = slot.lock();
    if (!shared) {
        shared = std::make_shared<SecretStoreProcessLock>();
        slot = shared;
    }
    return shared;
}

SecretStoreLockFile::SecretStoreLockFile(const std::filesystem::path& lockPath, const LockRetry& retry,
                                         const CancelToken& token)
    : descriptor_(OpenLockFile(lockPath)) {
    for (int attempt = 1; !TryLock(descriptor_, lockPath); ++attempt) {
        if (attempt >= retry.Attempts) {
            throw std::runtime_error(fmt::format(
                "The saved secrets stayed locked by another program: {} was still locked after {} attempts {} ms "
                "apart.",
                lockPath.string(), retry.Attempts, retry.Delay.count()));
        }
        Pause(retry.Delay, token);
    }
}

}  // namespace wrenhold::core
