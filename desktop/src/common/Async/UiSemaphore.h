#pragma once

#include "core/runtime/CancelToken.h"

#include <QCoro/QCoroTask>

#include <cstddef>
#include <memory>

namespace wrenhold::desktop {

// A counting semaphore for coroutines on the Qt thread: at most a fixed number of slots are held at
// once, and the coroutines that wait for one are let in first come, first served. Qt thread only
// (the tokens may be cancelled from any thread).
//
// A slot is held by a Permit and given back when the permit is destroyed. A waiter that is given a
// slot resumes when the Qt thread next processes its events, never inside the code that gave the
// slot back. Permits may outlive the semaphore. A wait still queued when the semaphore is destroyed
// never ends: its coroutine belongs to the semaphore's owner, which is going away too, and must not
// run on.
class UiSemaphore {
    struct State;

public:
    // Holds one slot, or none once moved from.
    class Permit {
    public:
        Permit(Permit&& other) noexcept = default;
        Permit& operator=(Permit&& other) noexcept;
        Permit(const Permit&) = delete;
        Permit& operator=(const Permit&) = delete;
        ~Permit();

    private:
        friend class UiSemaphore;
        explicit Permit(std::shared_ptr<State> state) noexcept : state_(std::move(state)) {}

        std::shared_ptr<State> state_;
    };

    // At least one slot (std::invalid_argument otherwise).
    explicit UiSemaphore(std::size_t count);
    UiSemaphore(const UiSemaphore&) = delete;
    UiSemaphore& operator=(const UiSemaphore&) = delete;
    ~UiSemaphore();

    // A free slot at once, else a wait in turn behind the waits that began before. When the token is
    // cancelled first (or already was), ends with OperationCanceledException; that wait then leaves
    // the queue and takes no slot.
    [[nodiscard]] QCoro::Task<Permit> AcquireAsync(core::CancelToken token);

private:
    std::shared_ptr<State> state_;
};

}  // namespace wrenhold::desktop
