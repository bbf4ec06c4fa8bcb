#pragma once

#include "core/runtime/CancelToken.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <cstddef>
#include <memory>

namespace wrenhold::core {

// A counting semaphore for coroutines: at most a fixed number of slots are held at once, and the
// coroutines that wait for one are let in first come, first served, so that work started in a
// list's order is admitted in that order. Safe to use from any thread.
//
// A slot is held by a Permit and given back when the permit is destroyed, however the holder's work
// ends. Permits may outlive the semaphore; waits must not.
class AsyncSemaphore {
    struct State;

public:
    // Holds one slot, or none once moved from or when made empty.
    class Permit {
    public:
        Permit() noexcept = default;
        Permit(Permit&& other) noexcept = default;
        Permit& operator=(Permit&& other) noexcept;
        Permit(const Permit&) = delete;
        Permit& operator=(const Permit&) = delete;
        ~Permit();

    private:
        friend struct State;
        explicit Permit(std::shared_ptr<State> state) noexcept : state_(std::move(state)) {}

        std::shared_ptr<State> state_;
    };

    // At least one slot (std::invalid_argument otherwise).
    explicit AsyncSemaphore(std::size_t slots);

    // Waits for a free slot, in turn behind the waits that began before. When the token is cancelled
    // first (or already was), throws OperationCanceledException; that wait then leaves the queue and
    // takes no slot.
    [[nodiscard]] boost::asio::awaitable<Permit> AcquireAsync(CancelToken token);

private:
    std::shared_ptr<State> state_;
};

}  // namespace wrenhold::core
