#include "core/runtime/Runtime.h"

#include "core/runtime/CancelSource.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_future.hpp>
#pragma GCC diagnostic pop

#include <stdexcept>
#include <thread>
#include <vector>

namespace wrenhold::core {

namespace {

std::size_t Checked(std::size_t count, const char* message) {
    if (count == 0) {
        throw std::invalid_argument(message);
    }
    return count;
}

}  // namespace

// Declaration order is destruction order in reverse: the blocking pool goes before the I/O context,
// because blocking calls hand their results back to the context and may own coroutines that hold
// sockets and timers of it.
struct Runtime::State {
    explicit State(const RuntimeOptions& options)
        : Blocking(Checked(options.BlockingThreads, "BlockingThreads must be at least 1")) {
        const std::size_t workers = Checked(options.WorkerThreads, "WorkerThreads must be at least 1");
        Workers.reserve(workers);
        for (std::size_t i = 0; i < workers; ++i) {
            Workers.emplace_back([this] { Io.run(); });
        }
    }

    CancelSource Shutdown;
    boost::asio::io_context Io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> KeepRunning{Io.get_executor()};
    std::vector<std::thread> Workers;
    boost::asio::thread_pool Blocking;
    bool Stopped = false;
};

Runtime::Runtime(RuntimeOptions options) : state_(std::make_unique<State>(options)) {}

Runtime::~Runtime() { Stop(); }

void Runtime::Stop() {
    if (state_->Stopped) return;
    state_->Stopped = true;
    state_->Shutdown.Cancel();
    state_->KeepRunning.reset();
    state_->Io.stop();
    for (std::thread& worker : state_->Workers) {
        worker.join();
    }
    // Calls not yet started are dropped; running ones are waited for.
    state_->Blocking.stop();
    state_->Blocking.join();
}

boost::asio::any_io_executor Runtime::Executor() const { return state_->Io.get_executor(); }

boost::asio::any_io_executor Runtime::NewStrand() const { return boost::asio::make_strand(state_->Io); }

boost::asio::any_io_executor Runtime::BlockingExecutor() const { return state_->Blocking.get_executor(); }

CancelToken Runtime::ShutdownToken() const noexcept { return state_->Shutdown.Token(); }

void Runtime::Run(boost::asio::awaitable<void> work) {
    if (state_->Io.get_executor().running_in_this_thread()) {
        throw std::logic_error("RunSync cannot wait on a thread of the runtime it runs on");
    }
    boost::asio::co_spawn(NewStrand(), std::move(work), boost::asio::use_future).get();
}

}  // namespace wrenhold::core
