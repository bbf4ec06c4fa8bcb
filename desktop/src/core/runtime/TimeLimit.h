#pragma once

#include "core/runtime/CancelSource.h"
#include "core/runtime/CancelToken.h"
#include "core/runtime/OperationCanceledException.h"

#include <chrono>
#include <utility>

namespace wrenhold::core {

// The time limit of one operation, linked to its caller's token: every wait of the operation takes
// Token(). When such a wait ends with OperationCanceledException, the operation asks which of the two
// ended it, so that running out of time is never worded as the caller's cancellation or the other
// way round.
class TimeLimit {
public:
    // A limit of zero or less means none: the operation is bounded by the caller's token alone.
    TimeLimit(CancelToken caller, std::chrono::milliseconds limit) : caller_(caller), source_{caller}, limit_(limit) {
        if (limit_.count() > 0) source_.CancelAfter(limit_);
    }

    [[nodiscard]] CancelToken Token() const noexcept { return source_.Token(); }
    [[nodiscard]] std::chrono::milliseconds Limit() const noexcept { return limit_; }
    [[nodiscard]] bool CallerCancelled() const noexcept { return caller_.IsCancellationRequested(); }
    // True once the limit has run out while the caller had not cancelled.
    [[nodiscard]] bool RanOut() const noexcept { return source_.IsCancellationRequested() && !CallerCancelled(); }

    // Call only while handling the OperationCanceledException of a wait under Token(). Throws
    // OperationCanceledException carrying the caller's token when the caller cancelled, the given
    // time-out exception when the limit ran out, and the exception being handled otherwise (such as
    // the runtime shutting down).
    template <typename TimeoutException>
    [[noreturn]] void Rethrow(TimeoutException ranOut) const {
        if (CallerCancelled()) throw OperationCanceledException(caller_);
        if (RanOut()) throw std::move(ranOut);
        throw;
    }

private:
    CancelToken caller_;
    CancelSource source_;
    std::chrono::milliseconds limit_;
};

}  // namespace wrenhold::core
