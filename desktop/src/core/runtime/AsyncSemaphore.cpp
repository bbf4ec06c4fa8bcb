#include "core/runtime/AsyncSemaphore.h"

#include "core/runtime/WithCancel.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/system/error_code.hpp>
#pragma GCC diagnostic pop

#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace wrenhold::core {

namespace {

using Completion = boost::asio::any_completion_handler<void(boost::system::error_code, AsyncSemaphore::Permit)>;

// A wait for a slot: how to resume its coroutine, and the coroutine's own executor to resume it on,
// never the thread that frees the slot or cancels the wait.
struct Waiter {
    Completion Done;
    boost::asio::any_io_executor Resume;

    void Complete(boost::system::error_code error, AsyncSemaphore::Permit permit) && {
        boost::asio::post(Resume, [done = std::move(Done), error, permit = std::move(permit)]() mutable {
            std::move(done)(error, std::move(permit));
        });
    }
};

}  // namespace

// Free slots exist only while nobody waits: a slot given back goes straight to the oldest waiter.
struct AsyncSemaphore::State {
    explicit State(std::size_t slots) : Free(slots) {}

    static void Enqueue(const std::shared_ptr<State>& self, Waiter waiter) {
        std::unique_lock lock(self->Mutex);
        if (self->Free > 0) {
            --self->Free;
            lock.unlock();
            std::move(waiter).Complete({}, Permit(self));
            return;
        }
        const std::uint64_t turn = self->NextTurn++;
        auto slot = boost::asio::get_associated_cancellation_slot(waiter.Done);
        self->Waiters.emplace(turn, std::move(waiter));
        if (slot.is_connected()) {
            slot.assign([weak = std::weak_ptr<State>(self), turn](boost::asio::cancellation_type) {
                if (const auto state = weak.lock()) Withdraw(*state, turn);
            });
        }
    }

    // Ends a wait that has not been given a slot yet.
    static void Withdraw(State& self, std::uint64_t turn) {
        std::unique_lock lock(self.Mutex);
        const auto found = self.Waiters.find(turn);
        if (found == self.Waiters.end()) return;  // already given its slot
        Waiter waiter = std::move(found->second);
        self.Waiters.erase(found);
        lock.unlock();
        std::move(waiter).Complete(boost::asio::error::operation_aborted, Permit());
    }

    static void Release(std::shared_ptr<State> self) {
        std::unique_lock lock(self->Mutex);
        if (self->Waiters.empty()) {
            ++self->Free;
            return;
        }
        const auto oldest = self->Waiters.begin();
        Waiter waiter = std::move(oldest->second);
        self->Waiters.erase(oldest);
        lock.unlock();
        std::move(waiter).Complete({}, Permit(std::move(self)));
    }

    std::mutex Mutex;
    std::size_t Free;
    std::uint64_t NextTurn = 0;
    std::map<std::uint64_t, Waiter> Waiters;  // by turn: the first is the oldest
};

AsyncSemaphore::Permit& AsyncSemaphore::Permit::operator=(Permit&& other) noexcept {
    if (this != &other) {
        const Permit released = std::move(*this);  // gives the slot held so far back
        state_ = std::move(other.state_);
    }
    return *this;
}

AsyncSemaphore::Permit::~Permit() {
    if (state_) State::Release(std::move(state_));
}

AsyncSemaphore::AsyncSemaphore(std::size_t slots) {
    if (slots == 0) {
        throw std::invalid_argument("An AsyncSemaphore needs at least one slot.");
    }
    state_ = std::make_shared<State>(slots);
}

boost::asio::awaitable<AsyncSemaphore::Permit> AsyncSemaphore::AcquireAsync(CancelToken token) {
    token.ThrowIfCancellationRequested();
    auto resume = co_await boost::asio::this_coro::executor;
    // Named, not written inside the co_await: GCC 12 destroys such a lambda twice.
    auto enqueue = [&](Completion done) { State::Enqueue(state_, Waiter{std::move(done), std::move(resume)}); };
    WithCancel cancel(std::move(token));
    co_return co_await boost::asio::async_initiate<WithCancel, void(boost::system::error_code, Permit)>(
        std::move(enqueue), cancel);
}

}  // namespace wrenhold::core
