#include "core/runtime/Async.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "core/runtime/LoopbackPeer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/error.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/system/system_error.hpp>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

namespace wrenhold::core {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using Clock = std::chrono::steady_clock;
using testing::PeerBehaviour;
using testing::ReadFromLoopbackPeerAsync;

// How long a cancelled wait may take to end, from the cancellation to the catch: room for a busy
// machine, yet half the blocking call's sleep, and the timer and socket waits never end by themselves.
constexpr auto Prompt = 1s;

// One kind of wait, run under the given token.
using Operation = std::function<awaitable<void>(Runtime&, CancelToken)>;

awaitable<void> WaitOnTimerAsync(Runtime&, CancelToken token) { co_await DelayAsync(1h, std::move(token)); }

awaitable<void> ReadFromSilentPeerAsync(Runtime&, CancelToken token) {
    co_await ReadFromLoopbackPeerAsync(PeerBehaviour::StaysSilent, std::move(token));
}

// A library call that ignores its token and sleeps for seconds.
awaitable<void> SleepOnBlockingPoolAsync(Runtime& runtime, CancelToken token) {
    const auto sleep = [](const CancelToken&) { std::this_thread::sleep_for(2s); };
    co_await RunBlockingAsync(runtime, sleep, std::move(token));
}

struct Outcome {
    bool Canceled = false;
    bool CallerCanceled = false;
    bool CarriesTheWaitsToken = false;
    Clock::duration Latency{};
};

// What a prober does: links its caller's token with an optional time limit, waits, and on
// cancellation asks the caller's token whose cancellation it was. dueAt receives the moment the
// cancellation was due (the caller's thread sets it for a caller's cancellation).
awaitable<Outcome> ProbeAsync(Runtime& runtime, Operation operation, CancelToken caller,
                              std::optional<Clock::duration> limit, std::atomic<Clock::time_point>* dueAt) {
    CancelSource linked{caller};
    if (limit) {
        dueAt->store(Clock::now() + *limit);
        linked.CancelAfter(*limit);
    }
    Outcome outcome;
    try {
        co_await operation(runtime, linked.Token());
    } catch (const OperationCanceledException& e) {
        outcome.Latency = Clock::now() - dueAt->load();
        outcome.Canceled = true;
        outcome.CallerCanceled = caller.IsCancellationRequested();
        outcome.CarriesTheWaitsToken = e.Token() == linked.Token();
    }
    co_return outcome;
}

class AsyncTest : public ::testing::Test {
protected:
    Runtime runtime_;
};

struct Case {
    const char* Name;
    Operation Wait;
};

const Case Waits[] = {
    {"timer", WaitOnTimerAsync},
    {"socket read", ReadFromSilentPeerAsync},
    {"blocking call", SleepOnBlockingPoolAsync},
};

TEST_F(AsyncTest, EachWaitEndsPromptlyAndTellsTheCallersCancellationFromTheTimeLimit) {
    for (const Case& wait : Waits) {
        for (const bool byCaller : {true, false}) {
            SCOPED_TRACE(std::string(wait.Name) + (byCaller ? ", cancelled by the caller" : ", time limit"));
            CancelSource caller;
            std::atomic<Clock::time_point> dueAt{};
            std::jthread canceller;
            if (byCaller) {
                canceller = std::jthread([&] {
                    std::this_thread::sleep_for(30ms);
                    dueAt.store(Clock::now());
                    caller.Cancel();
                });
            }
            const std::optional<Clock::duration> limit = byCaller ? std::nullopt : std::optional<Clock::duration>(30ms);

            const Outcome outcome = runtime_.RunSync(ProbeAsync(runtime_, wait.Wait, caller.Token(), limit, &dueAt));

            EXPECT_TRUE(outcome.Canceled);
            EXPECT_EQ(outcome.CallerCanceled, byCaller);
            EXPECT_TRUE(outcome.CarriesTheWaitsToken);
            EXPECT_LT(outcome.Latency, Prompt) << std::chrono::duration_cast<std::chrono::microseconds>(outcome.Latency).count() << " us";
        }
    }
}

TEST_F(AsyncTest, AnAlreadyCancelledTokenFailsEachWaitAtOnce) {
    CancelSource cancelled;
    cancelled.Cancel();
    for (const Case& wait : Waits) {
        SCOPED_TRACE(wait.Name);
        const Clock::time_point start = Clock::now();
        try {
            runtime_.RunSync(wait.Wait(runtime_, cancelled.Token()));
            ADD_FAILURE() << "no exception";
        } catch (const OperationCanceledException& e) {
            EXPECT_EQ(e.Token(), cancelled.Token());
        }
        EXPECT_LT(Clock::now() - start, Prompt);
    }
}

TEST_F(AsyncTest, ABlockingCallDoesNotStartUnderAnAlreadyCancelledToken) {
    CancelSource cancelled;
    cancelled.Cancel();
    std::atomic<bool> ran = false;
    EXPECT_THROW(runtime_.RunSync(RunBlockingAsync(runtime_, [&](const CancelToken&) { ran = true; }, cancelled.Token())),
                 OperationCanceledException);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(ran);
}

TEST_F(AsyncTest, WaitsThatAreNotCancelledCompleteWithTheirResult) {
    CancelSource live;
    EXPECT_NO_THROW(runtime_.RunSync(DelayAsync(1ms, live.Token())));
    EXPECT_NO_THROW(runtime_.RunSync(DelayAsync(1ms, CancelToken::None())));
    EXPECT_EQ(runtime_.RunSync(ReadFromLoopbackPeerAsync(PeerBehaviour::SendsPing, live.Token())), "ping");

    auto owned = std::make_unique<int>(42);  // a callable that can only be moved
    EXPECT_EQ(runtime_.RunSync(RunBlockingAsync(
                  runtime_, [owned = std::move(owned)](const CancelToken&) { return *owned; }, live.Token())),
              42);
}

TEST_F(AsyncTest, OtherFailuresKeepTheirOwnError) {
    try {
        runtime_.RunSync(ReadFromLoopbackPeerAsync(PeerBehaviour::Closes, CancelToken::None()));
        ADD_FAILURE() << "no exception";
    } catch (const boost::system::system_error& e) {
        EXPECT_EQ(e.code(), boost::asio::error::eof);
    }

    try {
        runtime_.RunSync(RunBlockingAsync(
            runtime_, [](const CancelToken&) -> int { throw std::runtime_error("driver failed"); }, CancelToken::None()));
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "driver failed");
    }
}

TEST_F(AsyncTest, TheBlockingCallSeesTheCancellationAndItsResultIsDiscarded) {
    CancelSource caller;
    std::promise<void> started;
    std::promise<bool> sawCancellation;
    auto job = [&](const CancelToken& token) {
        std::promise<void> cancelled;
        const CancelRegistration registration = token.Register([&] { cancelled.set_value(); });
        started.set_value();
        sawCancellation.set_value(cancelled.get_future().wait_for(5s) == std::future_status::ready);
        return 7;
    };
    // Cancelled once the job runs: a job whose token is cancelled before it starts never runs.
    const std::jthread canceller([&caller, running = started.get_future()] {
        running.wait();
        caller.Cancel();
    });

    EXPECT_THROW(runtime_.RunSync(RunBlockingAsync(runtime_, job, caller.Token())), OperationCanceledException);

    auto saw = sawCancellation.get_future();
    ASSERT_EQ(saw.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(saw.get());
}

awaitable<std::size_t> FirstOfTwoTimersAsync(CancelToken slowToken) {
    using namespace boost::asio::experimental::awaitable_operators;
    const auto winner = co_await (DelayAsync(1h, std::move(slowToken)) || DelayAsync(1ms, CancelToken::None()));
    co_return winner.index();
}

TEST_F(AsyncTest, CancellationFromTheCoroutineItselfStillReachesTheWait) {
    // The losing timer waits under a token; the race must still cancel it, well before the backstop.
    CancelSource backstop;
    backstop.CancelAfter(5s);
    const Clock::time_point start = Clock::now();

    EXPECT_EQ(runtime_.RunSync(FirstOfTwoTimersAsync(backstop.Token())), 1U);
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_FALSE(backstop.IsCancellationRequested());
}

}  // namespace
}  // namespace wrenhold::core
