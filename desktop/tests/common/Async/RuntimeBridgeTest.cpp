#include "common/Async/RuntimeBridge.h"

#include "core/runtime/Async.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "qtsupport/EventLoop.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>

namespace wrenhold::desktop {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using core::CancelSource;
using core::CancelToken;
using core::OperationCanceledException;
using testing::ProcessEventsUntil;

// A value with no default constructor: the bridge must not need one.
struct Reading {
    explicit Reading(std::string text) : Text(std::move(text)) {}
    std::string Text;
};

awaitable<Reading> ReadAsync(std::atomic<const QThread*>* ranOn) {
    ranOn->store(QThread::currentThread());
    co_return Reading("17 monitors");
}

awaitable<int> FailAsync() {
    throw std::runtime_error("The history store is unreachable.");
    co_return 0;
}

// Ends when the test releases it, and says that it ended.
awaitable<int> HeldAsync(const std::atomic<bool>* release, std::atomic<bool>* ended, CancelToken token) {
    while (!release->load()) {
        co_await core::DelayAsync(1ms, token);
    }
    ended->store(true);
    co_return 5;
}

// The awaiting side, as a view model is: a QObject whose member coroutine awaits through the bridge
// and writes to its own members when it resumes.
class Waiter : public QObject {
public:
    template <typename T>
    QCoro::Task<> AwaitAsync(core::Runtime& runtime, awaitable<T> work, CancelToken token = {}) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await RunOnRuntimeAsync(*this, runtime, std::move(work), std::move(token));
                Value = "done";
            } else if constexpr (std::is_same_v<T, Reading>) {
                const Reading reading = co_await RunOnRuntimeAsync(*this, runtime, std::move(work), std::move(token));
                Value = reading.Text;
            } else {
                const T value = co_await RunOnRuntimeAsync(*this, runtime, std::move(work), std::move(token));
                Value = std::to_string(value);
            }
        } catch (const OperationCanceledException&) {
            Canceled = true;
        } catch (const std::exception& e) {
            Failure = e.what();
        }
        ResumedOn = QThread::currentThread();
        Resumed = true;
    }

    bool Resumed = false;
    const QThread* ResumedOn = nullptr;
    std::string Value;
    std::string Failure;
    bool Canceled = false;
};

class RuntimeBridgeTest : public ::testing::Test {
protected:
    // What held work reads and writes. Before the runtime, so the runtime's threads have ended before
    // they go: work the bridge stopped awaiting may still be running when a test returns.
    std::atomic<bool> release = false;
    std::atomic<bool> ended = false;
    core::Runtime runtime;
    Waiter waiter;
};

TEST_F(RuntimeBridgeTest, DeliversTheValueOnTheQtThread) {
    std::atomic<const QThread*> ranOn = nullptr;
    waiter.AwaitAsync(runtime, ReadAsync(&ranOn));
    EXPECT_FALSE(waiter.Resumed) << "the coroutine resumed before the Qt thread processed its events";

    ASSERT_TRUE(ProcessEventsUntil([&] { return waiter.Resumed; }));
    EXPECT_EQ(waiter.Value, "17 monitors");
    EXPECT_EQ(waiter.ResumedOn, QCoreApplication::instance()->thread());
    EXPECT_NE(ranOn.load(), nullptr);
    EXPECT_NE(ranOn.load(), QCoreApplication::instance()->thread()) << "the work ran on the Qt thread";
}

TEST_F(RuntimeBridgeTest, DeliversTheEndOfWorkWithoutAValue) {
    waiter.AwaitAsync(runtime, core::DelayAsync(1ms, {}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return waiter.Resumed; }));
    EXPECT_EQ(waiter.Value, "done");
    EXPECT_EQ(waiter.ResumedOn, QCoreApplication::instance()->thread());
}

TEST_F(RuntimeBridgeTest, RethrowsTheWorksFailureOnTheQtThread) {
    waiter.AwaitAsync(runtime, FailAsync());
    ASSERT_TRUE(ProcessEventsUntil([&] { return waiter.Resumed; }));
    EXPECT_EQ(waiter.Failure, "The history store is unreachable.");
    EXPECT_TRUE(waiter.Value.empty());
    EXPECT_EQ(waiter.ResumedOn, QCoreApplication::instance()->thread());
}

TEST_F(RuntimeBridgeTest, TheWorksOwnCancellationArrivesAsCancellation) {
    CancelSource source;
    waiter.AwaitAsync(runtime, HeldAsync(&release, &ended, source.Token()), source.Token());
    source.Cancel();
    ASSERT_TRUE(ProcessEventsUntil([&] { return waiter.Resumed; }));
    EXPECT_TRUE(waiter.Canceled);
    EXPECT_TRUE(waiter.Failure.empty());
}

TEST_F(RuntimeBridgeTest, CancellationEndsTheAwaitAlsoWhenTheWorkGoesOn) {
    CancelSource source;
    // The work is not given the token: only the bridge can end the await.
    waiter.AwaitAsync(runtime, HeldAsync(&release, &ended, {}), source.Token());
    ASSERT_FALSE(ProcessEventsUntil([&] { return waiter.Resumed; }, 50ms));

    source.Cancel();
    ASSERT_TRUE(ProcessEventsUntil([&] { return waiter.Resumed; }, 2s));
    EXPECT_TRUE(waiter.Canceled);
    EXPECT_FALSE(ended.load());

    release = true;  // the late value is dropped
    ASSERT_TRUE(ProcessEventsUntil([&] { return ended.load(); }));
    EXPECT_TRUE(waiter.Value.empty());
}

TEST_F(RuntimeBridgeTest, AnAlreadyCanceledTokenEndsTheAwaitAtOnce) {
    CancelSource source;
    source.Cancel();
    waiter.AwaitAsync(runtime, HeldAsync(&release, &ended, {}), source.Token());
    ASSERT_TRUE(ProcessEventsUntil([&] { return waiter.Resumed; }, 2s));
    EXPECT_TRUE(waiter.Canceled);
    release = true;
    ASSERT_TRUE(ProcessEventsUntil([&] { return ended.load(); }));
}

TEST_F(RuntimeBridgeTest, AReceiverDestroyedInFlightIsNeverResumed) {
    auto receiver = std::make_unique<Waiter>();
    receiver->AwaitAsync(runtime, HeldAsync(&release, &ended, {}));
    receiver.reset();

    release = true;
    ASSERT_TRUE(ProcessEventsUntil([&] { return ended.load(); }));
    // Whatever the runtime posted back has had its chance to run; a resumption would write into the
    // destroyed receiver, which the sanitizer build reports.
    ProcessEventsUntil([] { return false; }, 50ms);
}

TEST_F(RuntimeBridgeTest, AReceiverDestroyedAsTheResultArrivesIsNeverResumed) {
    // The result and the destruction race; each round ends one way or the other, never in a
    // resumption of a destroyed receiver.
    for (int round = 0; round < 200; ++round) {
        std::atomic<const QThread*> ranOn = nullptr;
        auto receiver = std::make_unique<Waiter>();
        receiver->AwaitAsync(runtime, ReadAsync(&ranOn));
        while (ranOn.load() == nullptr) {
            std::this_thread::yield();
        }
        receiver.reset();
    }
    ProcessEventsUntil([] { return false; }, 50ms);
}

}  // namespace
}  // namespace wrenhold::desktop
