#pragma once

#include "core/runtime/CancelSource.h"
#include "core/runtime/CancelToken.h"

#include <exception>
#include <mutex>

namespace wrenhold::core {

// The first failure among operations that run side by side. Recording it cancels the others, so
// that the whole ends with that failure as soon as they have stopped. Safe to use from any thread.
class FirstFailure {
public:
    explicit FirstFailure(const CancelToken& caller) : stop_{caller} {}

    // What the operations run under: the caller's cancellation or the first failure stops them all.
    [[nodiscard]] CancelToken Token() const noexcept { return stop_.Token(); }

    void Record(std::exception_ptr failure) {
        {
            const std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::move(failure);
        }
        stop_.Cancel();
    }

    void RethrowIfAny() const {
        const std::lock_guard lock(mutex_);
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    mutable std::mutex mutex_;
    std::exception_ptr failure_;
    CancelSource stop_;
};

}  // namespace wrenhold::core
