// How long a cancelled wait takes to end, from the cancellation to the caller's catch: a timer on
// the runtime, and an HTTP request whose server never answers. The tests only ask that a
// cancellation ends a wait at all, with room for a busy machine; the figure itself is measured here.
// Built with the project, run by hand on a quiet machine:
//   build/desktop/tests/bench/cancel_latency_bench
#include "core/http/HttpClient.h"
#include "core/http/HttpTesting.h"
#include "core/http/TestHttpServer.h"
#include "core/runtime/Async.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <future>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using wrenhold::core::CancelSource;
using wrenhold::core::OperationCanceledException;
namespace http = wrenhold::core::http;

// Cancels the source and waits for the future to end with the cancellation; the time this took.
template <typename T>
std::chrono::duration<double> CancelAndWait(CancelSource& source, std::future<T>& future) {
    const Clock::time_point start = Clock::now();
    source.Cancel();
    try {
        (void)future.get();
    } catch (const OperationCanceledException&) {
    }
    return Clock::now() - start;
}

void TimerWait(benchmark::State& state) {
    wrenhold::core::Runtime runtime;
    for (auto _ : state) {
        CancelSource source;
        std::future<void> waiting = http::testing::Spawn(runtime, wrenhold::core::DelayAsync(1h, source.Token()));
        state.SetIterationTime(CancelAndWait(source, waiting).count());
    }
}
BENCHMARK(TimerWait)->UseManualTime()->Unit(benchmark::kMicrosecond);

void UnansweredHttpRequest(benchmark::State& state) {
    wrenhold::core::Runtime runtime;
    http::testing::TestHttpServer server([](http::testing::ServerExchange& exchange) -> boost::asio::awaitable<void> {
        co_await exchange.WaitForCloseAsync();
    });
    http::HttpClient client;
    std::size_t sent = 0;
    for (auto _ : state) {
        CancelSource source;
        std::future<int> waiting = http::testing::Spawn(
            runtime, http::testing::StatusAsync(client.SendAsync(http::testing::Get(server.Url("/")), source.Token())));
        if (!server.WaitForRequest(++sent, 5000ms)) {
            state.SkipWithError("The request did not reach the server.");
            break;
        }
        state.SetIterationTime(CancelAndWait(source, waiting).count());
    }
}
BENCHMARK(UnansweredHttpRequest)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
