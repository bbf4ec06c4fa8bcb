#pragma once

#include "core/runtime/CancelToken.h"
#include "core/runtime/Runtime.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#pragma GCC diagnostic pop

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

// The one way the Qt thread awaits core work. Include it in view-model sources, not in their
// headers: it brings Asio in.
//
//     Rows rows = co_await RunOnRuntimeAsync(*this, runtime, store.ReadAsync(token), token);
//
// The work runs on a new strand of the runtime; the awaiting coroutine resumes on the thread of the
// receiver (the view model that awaits) with the work's value, or with its exception rethrown.
//
// Cancelling the token ends the await at once with OperationCanceledException, also when the work
// does not stop promptly; its result is then dropped. Give the work the same token so that it stops.
//
// When the receiver is destroyed before the work ends, the result is dropped and the awaiting
// coroutine is never resumed: resuming it would run code of the destroyed receiver. Its frame stays
// allocated, since a waiting QCoro task cannot be destroyed without its awaiters touching it; that
// small cost is paid only when a window closes while its work is in flight.
namespace wrenhold::desktop {

namespace detail {

// What the awaiting side and the runtime share for one await. The receiver is read and cleared
// under the lock, so a result that arrives while the receiver is being destroyed is either posted
// before its destruction removes the posted events, or not posted at all.
class BridgeState {
public:
    BridgeState(QObject& receiver, core::CancelToken token);
    BridgeState(const BridgeState&) = delete;
    BridgeState& operator=(const BridgeState&) = delete;
    ~BridgeState();

    // On the receiver's thread, before the work starts: remembers the coroutine to resume and starts
    // watching the receiver's destruction and the token.
    void Suspend(std::coroutine_handle<> waiting, const std::shared_ptr<BridgeState>& self);
    // Any thread; the first call decides the outcome (null: the work's value) and posts the
    // resumption to the receiver's thread unless the receiver is gone.
    void Finish(std::exception_ptr failure) noexcept;
    // On the receiver's thread, when resumed: rethrows the failure, if any.
    void RethrowFailure() const;

private:
    void Resume();

    std::mutex mutex_;
    QObject* receiver_;
    bool finished_ = false;
    std::exception_ptr failure_;
    std::coroutine_handle<> waiting_;
    std::weak_ptr<BridgeState> self_;
    QMetaObject::Connection watch_;
    core::CancelToken token_;
    core::CancelRegistration cancelRegistration_;
};

template <typename T>
struct BridgeResult : BridgeState {
    using BridgeState::BridgeState;
    // Written on the runtime before Finish(nullptr), read on the receiver's thread after it.
    std::optional<T> Value;
};

template <>
struct BridgeResult<void> : BridgeState {
    using BridgeState::BridgeState;
};

template <typename T>
class RuntimeAwaiter {
public:
    RuntimeAwaiter(QObject& receiver, core::Runtime& runtime, boost::asio::awaitable<T> work, core::CancelToken token)
        : state_(std::make_shared<BridgeResult<T>>(receiver, std::move(token))),
          runtime_(&runtime),
          work_(std::move(work)) {}

    [[nodiscard]] bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiting) {
        state_->Suspend(waiting, state_);
        boost::asio::co_spawn(runtime_->NewStrand(), RunAsync(std::move(work_), state_),
                              [state = state_](std::exception_ptr failure) { state->Finish(std::move(failure)); });
    }

    T await_resume() {
        state_->RethrowFailure();
        if constexpr (!std::is_void_v<T>) {
            return std::move(*state_->Value);
        }
    }

private:
    static boost::asio::awaitable<void> RunAsync(boost::asio::awaitable<T> work,
                                                 std::shared_ptr<BridgeResult<T>> state) {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(work);
        } else {
            state->Value.emplace(co_await std::move(work));
        }
    }

    std::shared_ptr<BridgeResult<T>> state_;
    core::Runtime* runtime_;
    boost::asio::awaitable<T> work_;
};

}  // namespace detail

// Work on an object that the awaiting coroutine shares: the object lives until the work ends, also
// when a cancelled await has resumed the coroutine, which then lets go of its own share.
template <typename T, typename Owner>
[[nodiscard]] boost::asio::awaitable<T> KeepingAlive(std::shared_ptr<Owner> owner, boost::asio::awaitable<T> work) {
    static_cast<void>(owner);
    co_return co_await std::move(work);
}

// Awaits core work from a coroutine on the receiver's thread; see above.
template <typename T>
[[nodiscard]] detail::RuntimeAwaiter<T> RunOnRuntimeAsync(QObject& receiver, core::Runtime& runtime,
                                                          boost::asio::awaitable<T> work, core::CancelToken token) {
    return detail::RuntimeAwaiter<T>(receiver, runtime, std::move(work), std::move(token));
}

}  // namespace wrenhold::desktop
