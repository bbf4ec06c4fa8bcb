#include "common/Async/RuntimeBridge.h"

#include "core/runtime/OperationCanceledException.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace wrenhold::desktop::detail {

namespace {

// The coroutine of a destroyed receiver is never resumed and its frame is kept (see the header);
// the leak checker of the sanitizer build is told that this is on purpose.
void KeepAbandoned([[maybe_unused]] std::coroutine_handle<> waiting) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_ignore_object(waiting.address());
#endif
}

}  // namespace

BridgeState::BridgeState(QObject& receiver, core::CancelToken token)
    : receiver_(&receiver), token_(std::move(token)) {}

BridgeState::~BridgeState() {
    // Only still connected when the receiver outlives a run that was never resumed (the runtime
    // shut down first); the receiver's destruction must not reach a state that is gone.
    QObject::disconnect(watch_);
}

void BridgeState::Suspend(std::coroutine_handle<> waiting, const std::shared_ptr<BridgeState>& self) {
    waiting_ = waiting;
    self_ = self;
    // Runs on the receiver's thread as its destruction begins, before its posted events are removed.
    watch_ = QObject::connect(receiver_, &QObject::destroyed, [weak = self_] {
        if (const auto state = weak.lock()) {
            const std::lock_guard lock(state->mutex_);
            state->receiver_ = nullptr;
            KeepAbandoned(state->waiting_);
        }
    });
    cancelRegistration_ = token_.Register([weak = self_] {
        if (const auto state = weak.lock()) {
            state->Finish(std::make_exception_ptr(core::OperationCanceledException(state->token_)));
        }
    });
}

void BridgeState::Finish(std::exception_ptr failure) noexcept {
    const std::lock_guard lock(mutex_);
    if (finished_) {
        return;
    }
    finished_ = true;
    failure_ = std::move(failure);
    if (receiver_ == nullptr) {
        return;
    }
    // Queued even on the receiver's own thread (a cancellation from a click), so that the coroutine
    // never resumes inside the code that cancelled it.
    QMetaObject::invokeMethod(
        receiver_, [self = self_.lock()] { self->Resume(); }, Qt::QueuedConnection);
}

void BridgeState::RethrowFailure() const {
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void BridgeState::Resume() {
    QObject::disconnect(watch_);
    // Waits for a cancellation callback that is running on another thread; it takes the lock only.
    cancelRegistration_ = {};
    std::exchange(waiting_, {}).resume();
}

}  // namespace wrenhold::desktop::detail
