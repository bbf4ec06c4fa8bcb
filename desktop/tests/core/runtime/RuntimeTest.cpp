#include "core/runtime/Async.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/LoopbackPeer.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_future.hpp>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace wrenhold::core {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using Clock = std::chrono::steady_clock;

awaitable<int> AnswerAsync() {
    co_await DelayAsync(1ms, CancelToken::None());
    co_return 42;
}

awaitable<void> FailAsync() {
    co_await DelayAsync(1ms, CancelToken::None());
    throw std::runtime_error("probe failed");
}

TEST(RuntimeTest, RunSyncReturnsTheValueOrRethrows) {
    Runtime runtime;
    EXPECT_EQ(runtime.RunSync(AnswerAsync()), 42);
    try {
        runtime.RunSync(FailAsync());
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "probe failed");
    }
}

awaitable<std::string> RunSyncFromInsideAsync(Runtime& runtime) {
    try {
        runtime.RunSync(AnswerAsync());
    } catch (const std::logic_error& e) {
        co_return e.what();
    }
    co_return "no exception";
}

TEST(RuntimeTest, RunSyncRefusesToBlockARuntimeThread) {
    Runtime runtime;
    EXPECT_EQ(runtime.RunSync(RunSyncFromInsideAsync(runtime)), "RunSync cannot wait on a thread of the runtime it runs on");
}

TEST(RuntimeTest, ThreadCountsMustBePositive) {
    const struct {
        RuntimeOptions Options;
        const char* Message;
    } cases[] = {
        {{.WorkerThreads = 0, .BlockingThreads = 1}, "WorkerThreads must be at least 1"},
        {{.WorkerThreads = 1, .BlockingThreads = 0}, "BlockingThreads must be at least 1"},
    };
    for (const auto& c : cases) {
        try {
            const Runtime runtime(c.Options);
            ADD_FAILURE() << "no exception for " << c.Message;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

// Lets a number of threads meet; false when they did not all arrive in time.
class Rendezvous {
public:
    explicit Rendezvous(int expected) : expected_(expected) {}

    bool ArriveAndWait() {
        std::unique_lock lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        return changed_.wait_for(lock, 5s, [this] { return arrived_ >= expected_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    const int expected_;
};

awaitable<bool> ArriveOnWorkerAsync(Rendezvous* rendezvous) {
    co_return rendezvous->ArriveAndWait();
}

awaitable<bool> ArriveOnBlockingPoolAsync(Runtime& runtime, Rendezvous* rendezvous) {
    const auto arrive = [rendezvous](const CancelToken&) { return rendezvous->ArriveAndWait(); };
    co_return co_await RunBlockingAsync(runtime, arrive, CancelToken::None());
}

TEST(RuntimeTest, RunsAsManyWorkersAndBlockingCallsAtOnceAsConfigured) {
    Runtime runtime({.WorkerThreads = 3, .BlockingThreads = 2});
    Rendezvous workers(3);
    Rendezvous blocking(2);
    std::vector<std::future<bool>> met;
    for (int i = 0; i < 3; ++i) {
        met.push_back(boost::asio::co_spawn(runtime.NewStrand(), ArriveOnWorkerAsync(&workers), boost::asio::use_future));
    }
    for (int i = 0; i < 2; ++i) {
        met.push_back(boost::asio::co_spawn(runtime.NewStrand(), ArriveOnBlockingPoolAsync(runtime, &blocking),
                                            boost::asio::use_future));
    }
    for (auto& each : met) {
        EXPECT_TRUE(each.get());
    }
}

// Waits until destroyed with the runtime; `alive` lives in the coroutine's frame.
awaitable<void> PendingTimerAsync([[maybe_unused]] std::shared_ptr<int> alive, std::latch* started) {
    started->count_down();
    co_await DelayAsync(1h, CancelToken::None());
}

awaitable<void> PendingReadAsync([[maybe_unused]] std::shared_ptr<int> alive, std::latch* started) {
    std::function<void()> onReading = [started] { started->count_down(); };
    co_await testing::ReadFromLoopbackPeerAsync(testing::PeerBehaviour::StaysSilent, CancelToken::None(),
                                                std::move(onReading));
}

awaitable<void> PendingBlockingCallAsync(Runtime& runtime, [[maybe_unused]] std::shared_ptr<int> alive, std::latch* started,
                                         std::atomic<bool>* stoppedByShutdown) {
    const auto waitForShutdown = [started, stoppedByShutdown](const CancelToken& token) {
        std::promise<void> cancelled;
        const CancelRegistration registration = token.Register([&] { cancelled.set_value(); });
        started->count_down();
        *stoppedByShutdown = cancelled.get_future().wait_for(10s) == std::future_status::ready;
    };
    co_await RunBlockingAsync(runtime, waitForShutdown, CancelToken::None());
}

TEST(RuntimeTest, ShutsDownPromptlyWithWorkPending) {
    auto runtime = std::make_unique<Runtime>();
    const auto alive = std::make_shared<int>(0);
    std::latch started(3);
    std::atomic<bool> stoppedByShutdown = false;
    boost::asio::co_spawn(runtime->NewStrand(), PendingTimerAsync(alive, &started), boost::asio::detached);
    boost::asio::co_spawn(runtime->NewStrand(), PendingReadAsync(alive, &started), boost::asio::detached);
    boost::asio::co_spawn(runtime->NewStrand(), PendingBlockingCallAsync(*runtime, alive, &started, &stoppedByShutdown),
                          boost::asio::detached);
    started.wait();
    std::this_thread::sleep_for(20ms);  // let the read and the timer reach their waits
    const CancelToken shutdown = runtime->ShutdownToken();

    const Clock::time_point start = Clock::now();
    runtime.reset();

    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_TRUE(shutdown.IsCancellationRequested());
    EXPECT_TRUE(stoppedByShutdown);
    EXPECT_EQ(alive.use_count(), 1);  // every pending coroutine was destroyed
}

// What a composition root relies on: once Stop returns, no blocking call is still running and no
// work starts any more, while the runtime's executors can still be reached.
TEST(RuntimeTest, StopWaitsForTheRunningBlockingCallAndRunsNothingAfter) {
    Runtime runtime;
    std::latch started(1);
    std::atomic<bool> finished = false;
    boost::asio::post(runtime.BlockingExecutor(), [&] {
        started.count_down();
        std::this_thread::sleep_for(200ms);
        finished = true;
    });
    started.wait();

    runtime.Stop();

    EXPECT_TRUE(finished);
    EXPECT_TRUE(runtime.ShutdownToken().IsCancellationRequested());
    std::atomic<bool> ranLater = false;
    boost::asio::post(runtime.Executor(), [&] { ranLater = true; });
    boost::asio::post(runtime.BlockingExecutor(), [&] { ranLater = true; });
    runtime.Stop();
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(ranLater);
}

}  // namespace
}  // namespace wrenhold::core
