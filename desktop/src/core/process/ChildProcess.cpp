#include "core/process/ChildProcess.h"

#include "core/io/FileDescriptor.h"

#include "core/runtime/WithCancel.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/local/connect_pair.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>
#pragma GCC diagnostic pop

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>

extern char** environ;

namespace wrenhold::core::process {
namespace {

using boost::asio::local::stream_protocol;
using boost::asio::posix::stream_descriptor;

// What becomes of a program whose await was abandoned before it ended.
enum class OnAbandon { Kill, LeaveRunning };

struct Pipe {
    FileDescriptor Read;
    FileDescriptor Write;
};

Pipe MakePipe() {
    std::array<int, 2> fds{};
    if (::pipe2(fds.data(), O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "Could not make a pipe for a program");
    }
    return Pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

int ExitCodeOf(int status) noexcept {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Waits for the program to end and gives its wait status.
int WaitFor(pid_t pid) noexcept {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A started program until it has been reaped. Destroyed before that, it kills the program's process
// group and reaps it, or leaves it running with a thread that reaps it when it ends.
class Child {
public:
    Child(pid_t pid, FileDescriptor exitSignal, OnAbandon onAbandon) noexcept
        : pid_(pid), exitSignal_(std::move(exitSignal)), onAbandon_(onAbandon) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ <= 0) return;
        if (onAbandon_ == OnAbandon::Kill) {
            ::kill(-pid_, SIGKILL);
            Reap();
            return;
        }
        try {
            std::thread([pid = pid_] { WaitFor(pid); }).detach();
        } catch (const std::system_error&) {
            // Without a thread the program stays a zombie until this process ends; nothing worse.
        }
    }

    // A descriptor that becomes readable when the program ends (its pidfd); handed to the waiter once.
    [[nodiscard]] int TakeExitSignal() noexcept { return exitSignal_.Release(); }

    // Collects the ended program's status; call once its exit has been signalled.
    int Reap() noexcept {
        const int status = WaitFor(pid_);
        pid_ = 0;
        return ExitCodeOf(status);
    }

private:
    pid_t pid_;
    FileDescriptor exitSignal_;
    OnAbandon onAbandon_;
};

// A pidfd of the process: readable once it has ended. Called through syscall because glibc 2.36's
// header declares pidfd_open without C linkage.
int OpenExitSignal(pid_t pid) noexcept {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

struct SpawnSettings {
    std::optional<int> Input;   // none: /dev/null
    std::optional<int> Output;  // none: /dev/null
    std::optional<int> Errors;
    OnAbandon Abandon = OnAbandon::Kill;
};

Child Spawn(const std::vector<std::string>& arguments, const SpawnSettings& settings) {
    if (arguments.empty() || arguments.front().empty()) {
        throw std::invalid_argument("A program to run must be named.");
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (settings.Input) {
        posix_spawn_file_actions_adddup2(&actions, *settings.Input, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (settings.Output) {
        posix_spawn_file_actions_adddup2(&actions, *settings.Output, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (settings.Errors) {
        posix_spawn_file_actions_adddup2(&actions, *settings.Errors, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // Only the three standard streams reach the program, so that it (and the browser an opener
    // starts) never holds our listening sockets or files open: what a library opened without
    // close-on-exec, or another thread opened a moment ago, is closed before the program starts.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // A group of its own, so that a kill reaches what the program started too (a script's sleep, a
    // tool's helpers), with no signal blocked or ignored as it may be in this process.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t allSignals;
    sigfillset(&allSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);

    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        throw ProcessStartException(error, std::generic_category(), "Could not start " + arguments.front());
    }
    FileDescriptor exitSignal(OpenExitSignal(pid));
    if (exitSignal.Get() < 0) {
        const int openError = errno;
        Child unwatched(pid, FileDescriptor(), OnAbandon::Kill);  // killed and reaped on the way out
        throw std::system_error(openError, std::generic_category(), "Could not watch " + arguments.front());
    }
    return Child(pid, std::move(exitSignal), settings.Abandon);
}

boost::asio::awaitable<std::string> ReadAllAsync(stream_descriptor& pipe, std::size_t limit, CancelToken token) {
    std::string text;
    std::array<char, 8192> buffer{};
    for (;;) {
        std::size_t count = 0;
        try {
            count = co_await pipe.async_read_some(boost::asio::buffer(buffer), WithCancel(token));
        } catch (const boost::system::system_error& failure) {
            if (failure.code() == boost::asio::error::eof) co_return text;
            throw;
        }
        if (text.size() < limit) text.append(buffer.data(), std::min(count, limit - text.size()));
    }
}

// Writes the input and closes the program's standard input, so that a program reading to its end
// finishes. A program that ends or closes its input early is no failure: what it did not read is
// dropped. The input travels over a socket, whose writes never raise SIGPIPE in this process.
boost::asio::awaitable<void> WriteInputAsync(std::optional<stream_protocol::socket>& channel, const std::string& input,
                                             CancelToken token) {
    if (!channel) co_return;
    try {
        co_await boost::asio::async_write(*channel, boost::asio::buffer(input), WithCancel(token));
    } catch (const boost::system::system_error& failure) {
        if (failure.code() != boost::asio::error::broken_pipe &&
            failure.code() != boost::asio::error::connection_reset) {
            throw;
        }
    }
    channel->close();
}

boost::asio::awaitable<void> WaitForExitAsync(stream_descriptor& exitSignal, CancelToken token) {
    co_await exitSignal.async_wait(stream_descriptor::wait_read, WithCancel(std::move(token)));
}

}  // namespace

boost::asio::awaitable<ProcessOutput> RunProcessAsync(std::vector<std::string> arguments, CancelToken token,
                                                      ProcessLimits limits, std::optional<std::string> input) {
    token.ThrowIfCancellationRequested();
    const auto executor = co_await boost::asio::this_coro::executor;
    Pipe output = MakePipe();
    Pipe errors = MakePipe();
    std::optional<stream_protocol::socket> inputChannel;
    std::optional<stream_protocol::socket> programInput;
    if (input) {
        inputChannel.emplace(executor);
        programInput.emplace(executor);
        boost::asio::local::connect_pair(*inputChannel, *programInput);
    }
    Child child = Spawn(arguments, SpawnSettings{programInput ? std::optional<int>(programInput->native_handle())
                                                              : std::nullopt,
                                                 output.Write.Get(), errors.Write.Get(), OnAbandon::Kill});
    // Only the program may hold its ends, so that its end (and its helpers') ends the reads, and a
    // program that stops reading its input fails our write instead of stalling it.
    programInput.reset();
    output.Write = FileDescriptor();
    errors.Write = FileDescriptor();
    stream_descriptor outputPipe(executor, output.Read.Release());
    stream_descriptor errorPipe(executor, errors.Read.Release());
    stream_descriptor exitSignal(executor, child.TakeExitSignal());
    const std::string noInput;
    // Both pipes are read, and the input written, at once, so that a program filling one never waits
    // on another. A failure (the token) stops them all; the first one to fail is the one reported.
    auto [order, inputFailure, outputFailure, written, errorFailure, complaints] =
        co_await boost::asio::experimental::make_parallel_group(
            boost::asio::co_spawn(executor, WriteInputAsync(inputChannel, input ? *input : noInput, token),
                                  boost::asio::deferred),
            boost::asio::co_spawn(executor, ReadAllAsync(outputPipe, limits.OutputBytes, token), boost::asio::deferred),
            boost::asio::co_spawn(executor, ReadAllAsync(errorPipe, limits.ErrorBytes, token), boost::asio::deferred))
            .async_wait(boost::asio::experimental::wait_for_one_error(), boost::asio::use_awaitable);
    const std::array<std::exception_ptr, 3> failures{inputFailure, outputFailure, errorFailure};
    for (const std::size_t which : order) {
        if (failures.at(which)) std::rethrow_exception(failures.at(which));
    }
    // The program may go on after closing its output; its end is awaited without blocking a thread.
    co_await WaitForExitAsync(exitSignal, token);
    co_return ProcessOutput{child.Reap(), std::move(written), std::move(complaints)};
}

boost::asio::awaitable<int> RunLauncherAsync(std::vector<std::string> arguments, CancelToken token) {
    token.ThrowIfCancellationRequested();
    const auto executor = co_await boost::asio::this_coro::executor;
    Child child = Spawn(arguments, SpawnSettings{std::nullopt, std::nullopt, std::nullopt, OnAbandon::LeaveRunning});
    stream_descriptor exitSignal(executor, child.TakeExitSignal());
    co_await WaitForExitAsync(exitSignal, std::move(token));
    co_return child.Reap();
}

}  // namespace wrenhold::core::process
