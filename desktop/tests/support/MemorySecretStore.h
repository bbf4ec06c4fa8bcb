#pragma once

#include "core/secrets/ISecretStore.h"
#include "core/secrets/SecureStoreUnavailableException.h"

#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace wrenhold::testing {

// A secret store in memory, with a switch that makes it behave as a keyring that cannot be reached:
// reads give nothing and saves throw SecureStoreUnavailableException, as the OS secret store does.
class MemorySecretStore final : public core::ISecretStore {
public:
    std::optional<std::string> Get(std::string_view name, const core::CancelToken& = {}) override {
        std::unique_lock lock(mutex_);
        readers_.push_back(std::this_thread::get_id());
        const auto found = secrets_.find(std::string(name));
        std::optional<std::string> secret;
        if (!unreachable_ && found != secrets_.end()) secret = found->second;
        // A held store answers the holding thread at once, so that a read made there is counted
        // instead of hanging the test. Every other thread waits, as on a keyring that waits for its
        // user, and then answers what the store held when it asked.
        ++waiting_;
        released_.wait(lock, [this] { return !held_ || std::this_thread::get_id() == holder_; });
        --waiting_;
        return secret;
    }

    void Set(std::string_view name, std::string_view secret, const core::CancelToken& = {}) override {
        const std::lock_guard lock(mutex_);
        if (unreachable_) {
            throw core::SecureStoreUnavailableException(
                std::make_exception_ptr(std::runtime_error("The keyring is locked.")));
        }
        writers_.push_back(std::this_thread::get_id());
        secrets_[std::string(name)] = std::string(secret);
    }

    bool Remove(std::string_view name, const core::CancelToken& = {}) override {
        const std::lock_guard lock(mutex_);
        writers_.push_back(std::this_thread::get_id());
        return !unreachable_ && secrets_.erase(std::string(name)) > 0;
    }

    void MakeUnreachable() {
        const std::lock_guard lock(mutex_);
        unreachable_ = true;
    }

    // While it lives, reads from other threads than the one that made it wait, as on a keyring that
    // waits for its user to unlock it. It lets them go when released or ended, also when a check
    // failed on the way.
    class ReadHold {
    public:
        explicit ReadHold(MemorySecretStore& store) : store_(&store) { store_->Hold(true); }
        ReadHold(const ReadHold&) = delete;
        ReadHold& operator=(const ReadHold&) = delete;
        ~ReadHold() { Release(); }
        void Release() {
            if (store_) std::exchange(store_, nullptr)->Hold(false);
        }

    private:
        MemorySecretStore* store_;
    };

    // How many reads wait for a hold to end.
    [[nodiscard]] int WaitingReads() const {
        const std::lock_guard lock(mutex_);
        return waiting_;
    }

    // The threads that read secrets since the last call, which starts the list again.
    [[nodiscard]] std::vector<std::thread::id> TakeReaders() {
        const std::lock_guard lock(mutex_);
        return std::exchange(readers_, {});
    }

    // The threads that saved or removed secrets since the last call, which starts the list again: a
    // window's thread must never be the one that waits on a keyring.
    [[nodiscard]] std::vector<std::thread::id> TakeWriters() {
        const std::lock_guard lock(mutex_);
        return std::exchange(writers_, {});
    }

    [[nodiscard]] std::map<std::string, std::string> All() const {
        const std::lock_guard lock(mutex_);
        return secrets_;
    }

private:
    void Hold(bool held) {
        {
            const std::lock_guard lock(mutex_);
            held_ = held;
            holder_ = std::this_thread::get_id();
        }
        released_.notify_all();
    }

    mutable std::mutex mutex_;
    std::map<std::string, std::string> secrets_;
    bool unreachable_ = false;
    std::vector<std::thread::id> writers_;
    std::vector<std::thread::id> readers_;
    std::condition_variable released_;
    bool held_ = false;
    int waiting_ = 0;
    std::thread::id holder_;
};

}  // namespace wrenhold::testing
