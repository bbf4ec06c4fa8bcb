#pragma once

#include "core/secrets/ISecretStore.h"
#include "core/secrets/SecureStoreUnavailableException.h"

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
        const std::lock_guard lock(mutex_);
        if (unreachable_) return std::nullopt;
        const auto found = secrets_.find(std::string(name));
        if (found == secrets_.end()) return std::nullopt;
        return found->second;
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
    mutable std::mutex mutex_;
    std::map<std::string, std::string> secrets_;
    bool unreachable_ = false;
    std::vector<std::thread::id> writers_;
};

}  // namespace wrenhold::testing
