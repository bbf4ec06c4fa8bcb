#include "app/Services/CheckRun.h"

#include "core/runtime/AsyncSemaphore.h"
#include "core/runtime/Runtime.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <utility>

namespace wrenhold::desktop {

// What the turns and the taker share; the last of them to end frees it.
struct CheckRun::State {
    State(const boost::asio::any_io_executor& executor, CheckFunction check,
          std::vector<ondrel::OndrelMonitor> monitors, std::size_t atOnce)
        : Check(std::move(check)),
          Monitors(std::move(monitors)),
          Turns(std::max<std::size_t>(atOnce, 1)),
          // Room for every result, so that no turn ever waits to hand its check over.
          Results(executor, std::max<std::size_t>(Monitors.size(), 1)) {}

    CheckFunction Check;
    std::vector<ondrel::OndrelMonitor> Monitors;
    core::AsyncSemaphore Turns;
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code, Result)> Results;
};

namespace {

// One monitor's turn: waits for a slot, checks, gives the slot back however the check ends, and
// hands over what came of it.
boost::asio::awaitable<void> TurnAsync(std::shared_ptr<CheckRun::State> state, std::size_t index) {
    CheckRun::Result result{.Index = index};
    try {
        const core::AsyncSemaphore::Permit slot = co_await state->Turns.AcquireAsync({});
        result.Check = co_await state->Check(state->Monitors[index], {});
    } catch (...) {
        result.Failure = std::current_exception();
    }
    static_cast<void>(state->Results.try_send(boost::system::error_code(), std::move(result)));
}

boost::asio::awaitable<std::vector<CheckRun::Result>> ReceiveBatchAsync(std::shared_ptr<CheckRun::State> state) {
    std::vector<CheckRun::Result> batch;
    batch.push_back(co_await state->Results.async_receive(boost::asio::use_awaitable));
    // The rest that are there now; try_receive hands each over before it returns.
    const auto take = [&batch](boost::system::error_code, CheckRun::Result result) {
        batch.push_back(std::move(result));
    };
    while (state->Results.try_receive(take)) {
    }
    co_return batch;
}

}  // namespace

CheckRun::CheckRun(core::Runtime& runtime, CheckFunction check, std::vector<ondrel::OndrelMonitor> monitors,
                   std::size_t atOnce)
    : state_(std::make_shared<State>(runtime.Executor(), std::move(check), std::move(monitors), atOnce)) {
    // Started on one strand, the turns ask for their slots in list order, so they are let in in
    // that order.
    const auto strand = boost::asio::make_strand(runtime.Executor());
    for (std::size_t index = 0; index < state_->Monitors.size(); ++index) {
        boost::asio::co_spawn(strand, TurnAsync(state_, index), boost::asio::detached);
    }
}

std::size_t CheckRun::Count() const noexcept { return state_->Monitors.size(); }

boost::asio::awaitable<std::vector<CheckRun::Result>> CheckRun::NextBatchAsync() const {
    return ReceiveBatchAsync(state_);
}

}  // namespace wrenhold::desktop
