#include "common/Async/UiSemaphore.h"

#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "qtsupport/EventLoop.h"
#include "qtsupport/TaskOutcome.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace wrenhold::desktop {
namespace {

using core::CancelSource;
using core::CancelToken;
using core::OperationCanceledException;
using testing::ProcessEventsUntil;

// A coroutine that takes a slot, says so, and keeps the slot until the test lets it go.
struct Holder {
    std::optional<UiSemaphore::Permit> Permit;
    bool Canceled = false;
    bool Ended = false;
};

QCoro::Task<> HoldAsync(UiSemaphore& semaphore, std::shared_ptr<Holder> holder, std::vector<int>* entered, int name,
                        CancelToken token = {}) {
    try {
        holder->Permit.emplace(co_await semaphore.AcquireAsync(std::move(token)));
        entered->push_back(name);
    } catch (const OperationCanceledException&) {
        holder->Canceled = true;
    }
    holder->Ended = true;
}

class UiSemaphoreTest : public ::testing::Test {
protected:
    std::shared_ptr<Holder> Take(int name, CancelToken token = {}) {
        auto holder = std::make_shared<Holder>();
        static_cast<void>(HoldAsync(semaphore, holder, &entered, name, std::move(token)));
        return holder;
    }

    UiSemaphore semaphore{1};
    std::vector<int> entered;
};

TEST_F(UiSemaphoreTest, LetsWaitersInFirstComeFirstServed) {
    const auto first = Take(1);
    EXPECT_TRUE(first->Ended) << "a free slot is taken at once";
    const auto second = Take(2);
    const auto third = Take(3);
    EXPECT_EQ(entered, (std::vector<int>{1}));

    first->Permit.reset();
    EXPECT_EQ(entered, (std::vector<int>{1})) << "the next waiter resumed inside the code that gave the slot back";
    ASSERT_TRUE(ProcessEventsUntil([&] { return second->Ended; }));
    EXPECT_EQ(entered, (std::vector<int>{1, 2}));
    EXPECT_FALSE(third->Ended);

    second->Permit.reset();
    ASSERT_TRUE(ProcessEventsUntil([&] { return third->Ended; }));
    EXPECT_EQ(entered, (std::vector<int>{1, 2, 3}));
}

TEST_F(UiSemaphoreTest, ASlotGivenBackWithNobodyWaitingIsFreeAgain) {
    Take(1)->Permit.reset();
    EXPECT_TRUE(Take(2)->Ended);
    EXPECT_EQ(entered, (std::vector<int>{1, 2}));
}

TEST_F(UiSemaphoreTest, ACancelledWaitLeavesTheQueueWithoutASlot) {
    const auto first = Take(1);
    CancelSource cancel;
    const auto second = Take(2, cancel.Token());
    const auto third = Take(3);

    cancel.Cancel();
    ASSERT_TRUE(ProcessEventsUntil([&] { return second->Ended; }));
    EXPECT_TRUE(second->Canceled);
    EXPECT_FALSE(third->Ended) << "the first still holds the only slot";

    first->Permit.reset();
    ASSERT_TRUE(ProcessEventsUntil([&] { return third->Ended; }));
    EXPECT_EQ(entered, (std::vector<int>{1, 3}));
}

TEST_F(UiSemaphoreTest, AWaitCancelledFromAnotherThreadEndsOnTheQtThread) {
    const auto first = Take(1);
    CancelSource cancel;
    const auto second = Take(2, cancel.Token());
    std::thread([&cancel] { cancel.Cancel(); }).join();
    ASSERT_TRUE(ProcessEventsUntil([&] { return second->Ended; }));
    EXPECT_TRUE(second->Canceled);
}

TEST_F(UiSemaphoreTest, ACancelAfterTheSlotWasGivenChangesNothing) {
    const auto first = Take(1);
    CancelSource cancel;
    const auto second = Take(2, cancel.Token());
    first->Permit.reset();  // the slot is the second's from here on, though it has not resumed yet
    cancel.Cancel();
    ASSERT_TRUE(ProcessEventsUntil([&] { return second->Ended; }));
    EXPECT_FALSE(second->Canceled);
    EXPECT_EQ(entered, (std::vector<int>{1, 2}));
}

TEST_F(UiSemaphoreTest, AnAlreadyCancelledTokenTakesNoFreeSlot) {
    CancelSource cancel;
    cancel.Cancel();
    const auto holder = Take(1, cancel.Token());
    EXPECT_TRUE(holder->Canceled);
    EXPECT_TRUE(Take(2)->Ended) << "the slot stayed free";
}

TEST_F(UiSemaphoreTest, HoldsSeveralSlots) {
    UiSemaphore two(2);
    auto first = std::make_shared<Holder>();
    auto second = std::make_shared<Holder>();
    auto third = std::make_shared<Holder>();
    static_cast<void>(HoldAsync(two, first, &entered, 1));
    static_cast<void>(HoldAsync(two, second, &entered, 2));
    static_cast<void>(HoldAsync(two, third, &entered, 3));
    EXPECT_EQ(entered, (std::vector<int>{1, 2}));
    second->Permit.reset();
    ASSERT_TRUE(ProcessEventsUntil([&] { return third->Ended; }));
}

TEST_F(UiSemaphoreTest, ANewPermitGivesTheOldSlotBack) {
    const auto first = Take(1);
    UiSemaphore other(1);
    auto moved = testing::Await(other.AcquireAsync({}));
    const auto second = Take(2);
    *first->Permit = std::move(moved);  // the first now holds the other semaphore's slot
    ASSERT_TRUE(ProcessEventsUntil([&] { return second->Ended; }));
}

TEST(UiSemaphoreSlots, AtLeastOneSlot) {
    EXPECT_THROW(UiSemaphore(0), std::invalid_argument);
}

}  // namespace
}  // namespace wrenhold::desktop
