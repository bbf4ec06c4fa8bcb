#pragma once

#include "core/runtime/CancelToken.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace wrenhold::core {

struct RuntimeOptions {
    // Threads that run the I/O context: coroutines, sockets and timers.
    std::size_t WorkerThreads = 2;
    // Threads that run blocking library calls for RunBlockingAsync.
    std::size_t BlockingThreads = 4;
};

// Owns the I/O context that every coroutine of the program runs on, the threads that run it, and a
// separate pool for blocking calls so that they never hold up I/O.
//
// Start each coroutine on its own strand (NewStrand) so that its steps, and the cancellation signals
// that WithCancel delivers to it, never run at the same time on two threads.
//
// Destruction stops the runtime (see Stop) and destroys the coroutines still pending.
class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    // The I/O context's executor, for sockets and timers.
    [[nodiscard]] boost::asio::any_io_executor Executor() const;
    // A new strand over the I/O context, to start one coroutine on.
    [[nodiscard]] boost::asio::any_io_executor NewStrand() const;
    // The pool that runs blocking calls.
    [[nodiscard]] boost::asio::any_io_executor BlockingExecutor() const;
    // Cancelled when the runtime starts shutting down.
    [[nodiscard]] CancelToken ShutdownToken() const noexcept;

    // Cancels ShutdownToken, stops the I/O threads and waits for the blocking calls that are running
    // (a call that honours its token returns at once); work handed to the runtime afterwards never
    // runs. The runtime itself stays, so that objects holding its sockets and timers can still go.
    // A composition root calls it before the stores and services its work uses go, since a blocking
    // call nobody awaits any more may still be using them. Qt or main thread only; calling it again
    // does nothing.
    void Stop();

    // Runs the coroutine on a new strand and blocks the calling thread until it ends, returning its
    // value or rethrowing its exception. For tests and for threads outside the runtime; calling it from
    // one of the I/O threads would stall them, so that throws std::logic_error.
    template <typename T>
    T RunSync(boost::asio::awaitable<T> work) {
        if constexpr (std::is_void_v<T>) {
            Run(std::move(work));
        } else {
            std::optional<T> result;
            Run(Store(std::move(work), &result));
            return std::move(*result);
        }
    }

private:
    struct State;

    template <typename T>
    static boost::asio::awaitable<void> Store(boost::asio::awaitable<T> work, std::optional<T>* result) {
        result->emplace(co_await std::move(work));
    }

    void Run(boost::asio::awaitable<void> work);

    std::unique_ptr<State> state_;
};

}  // namespace wrenhold::core
