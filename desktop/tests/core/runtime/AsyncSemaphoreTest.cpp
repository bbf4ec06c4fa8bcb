#include "core/runtime/AsyncSemaphore.h"

#include "core/runtime/Async.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <future>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace wrenhold::core {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using Permit = AsyncSemaphore::Permit;

template <typename T>
std::future<T> Spawn(const boost::asio::any_io_executor& executor, awaitable<T> work) {
    return boost::asio::co_spawn(executor, std::move(work), boost::asio::use_future);
}

awaitable<void> NothingAsync() { co_return; }

// Lets the coroutines already started on the strand run up to their first wait: the strand runs
// its work in the order it was given.
void Settle(const boost::asio::any_io_executor& strand) { Spawn(strand, NothingAsync()).get(); }

// What the holders saw: the order they were let in and the most that held a slot at once.
struct Admissions {
    std::mutex Mutex;
    std::vector<int> Order;
    int Holding = 0;
    int Peak = 0;
};

awaitable<void> HoldAsync(AsyncSemaphore& semaphore, int index, Admissions& seen) {
    const Permit permit = co_await semaphore.AcquireAsync(CancelToken::None());
    {
        const std::lock_guard lock(seen.Mutex);
        seen.Order.push_back(index);
        seen.Peak = std::max(seen.Peak, ++seen.Holding);
    }
    co_await DelayAsync(5ms, CancelToken::None());
    const std::lock_guard lock(seen.Mutex);
    --seen.Holding;
}

class AsyncSemaphoreTest : public ::testing::Test {
protected:
    Runtime runtime_;
};

TEST_F(AsyncSemaphoreTest, LetsInAtMostItsSlotsFirstComeFirstServed) {
    const struct {
        std::size_t Slots;
        bool OneStrand;  // started on one strand, the holders ask in list order
    } cases[] = {{1, true}, {3, true}, {4, false}};
    constexpr int Holders = 12;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Slots << " slots" << (c.OneStrand ? ", one strand" : ", many strands"));
        AsyncSemaphore semaphore(c.Slots);
        Admissions seen;
        const auto strand = runtime_.NewStrand();
        std::vector<std::future<void>> holders;
        for (int i = 0; i < Holders; ++i) {
            holders.push_back(Spawn(c.OneStrand ? strand : runtime_.NewStrand(), HoldAsync(semaphore, i, seen)));
        }
        for (auto& holder : holders) holder.get();

        EXPECT_EQ(seen.Peak, static_cast<int>(c.Slots));
        if (c.OneStrand) {
            std::vector<int> listOrder(Holders);
            std::iota(listOrder.begin(), listOrder.end(), 0);
            EXPECT_EQ(seen.Order, listOrder);
        } else {
            EXPECT_EQ(seen.Order.size(), static_cast<std::size_t>(Holders));
        }
    }
}

TEST_F(AsyncSemaphoreTest, ACancelledWaitLeavesTheQueueAndTakesNoSlot) {
    AsyncSemaphore semaphore(1);
    Permit held = runtime_.RunSync(semaphore.AcquireAsync(CancelToken::None()));
    const auto strand = runtime_.NewStrand();
    CancelSource impatient;
    auto cancelled = Spawn(strand, semaphore.AcquireAsync(impatient.Token()));
    auto behind = Spawn(strand, semaphore.AcquireAsync(CancelToken::None()));
    Settle(strand);

    impatient.Cancel();
    ASSERT_EQ(cancelled.wait_for(1s), std::future_status::ready);
    EXPECT_THROW(cancelled.get(), OperationCanceledException);
    EXPECT_EQ(behind.wait_for(50ms), std::future_status::timeout) << "the slot is still held";

    held = Permit();
    ASSERT_EQ(behind.wait_for(1s), std::future_status::ready) << "the wait behind the cancelled one is next";
    behind.get();  // its permit is given back at once
    CancelSource backstop;
    backstop.CancelAfter(1s);
    EXPECT_NO_THROW(runtime_.RunSync(semaphore.AcquireAsync(backstop.Token())));
}

TEST_F(AsyncSemaphoreTest, AnAlreadyCancelledTokenFailsAtOnceAndLeavesTheSlotFree) {
    AsyncSemaphore semaphore(1);
    CancelSource cancelled;
    cancelled.Cancel();
    EXPECT_THROW(runtime_.RunSync(semaphore.AcquireAsync(cancelled.Token())), OperationCanceledException);

    const Permit held = runtime_.RunSync(semaphore.AcquireAsync(CancelToken::None()));
    EXPECT_THROW(runtime_.RunSync(semaphore.AcquireAsync(cancelled.Token())), OperationCanceledException);
}

// True when a slot comes free within the wait. A slot that should be free gets a long wait, since a
// permit gives its slot back through the strand, which a loaded machine may run late; a slot that
// should stay taken gets a short one.
bool SlotFreeWithin(Runtime& runtime, AsyncSemaphore& semaphore, std::chrono::milliseconds wait) {
    CancelSource limit;
    limit.CancelAfter(wait);
    try {
        const Permit permit = runtime.RunSync(semaphore.AcquireAsync(limit.Token()));
        return true;
    } catch (const OperationCanceledException&) {
        return false;
    }
}

TEST_F(AsyncSemaphoreTest, APermitGivesItsSlotBackOnceWhenDestroyedOrReplaced) {
    AsyncSemaphore semaphore(1);
    Permit first = runtime_.RunSync(semaphore.AcquireAsync(CancelToken::None()));
    {
        const Permit moved = std::move(first);
        { const Permit empty = std::move(first); }
        EXPECT_FALSE(SlotFreeWithin(runtime_, semaphore, 50ms)) << "a moved-from permit gave the slot back";
    }
    EXPECT_TRUE(SlotFreeWithin(runtime_, semaphore, 10s));

    Permit replaced = runtime_.RunSync(semaphore.AcquireAsync(CancelToken::None()));
    replaced = Permit();
    EXPECT_TRUE(SlotFreeWithin(runtime_, semaphore, 10s));
}

TEST(AsyncSemaphoreSlotsTest, NeedsAtLeastOneSlot) {
    EXPECT_THROW(AsyncSemaphore(0), std::invalid_argument);
}

}  // namespace
}  // namespace wrenhold::core
