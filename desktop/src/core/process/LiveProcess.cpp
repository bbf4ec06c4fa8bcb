#include "core/process/LiveProcess.h"

#include "core/io/FileDescriptor.h"
#include "core/process/ChildProcess.h"
#include "core/runtime/Runtime.h"
#include "core/text/Text.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>
#pragma GCC diagnostic pop

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

extern char** environ;

namespace wrenhold::core::process {

struct LiveProcess::State {
    pid_t Pid = 0;
    std::mutex Mutex;
    bool Reaped = false;  // under Mutex; once set, the id may belong to another process
};

namespace {

using boost::asio::posix::stream_descriptor;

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

// In the forked child, before exec: only async-signal-safe calls. Any failure is written to the
// report pipe (closed by a successful exec) as the errno value.
[[noreturn]] void BecomeProgram(char* const* argv, int input, int output, int report, pid_t parent) noexcept {
    int failure = 0;
    // A group of its own, so that Stop reaches what the program starts too; killed when the thread
    // that started it ends, so that it never outlives this program.
    if (::setpgid(0, 0) != 0 || ::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) failure = errno;
    // The parent may have ended before the death signal was asked for.
    if (failure == 0 && ::getppid() != parent) failure = ESRCH;
    if (failure == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
        if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
            ::dup2(output, STDERR_FILENO) < 0) {
            failure = errno;
        }
    }
    if (failure == 0) {
        // Only the three standard streams reach the program (the report pipe closes at exec).
        ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
        ::execve(argv[0], argv, environ);
        failure = errno;
    }
    [[maybe_unused]] const ssize_t written = ::write(report, &failure, sizeof failure);
    ::_exit(127);
}

pid_t Fork(const std::vector<std::string>& arguments, int output) {
    if (arguments.empty() || arguments.front().find('/') == std::string::npos) {
        throw std::invalid_argument("A program to run here must be named by its path.");
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const FileDescriptor input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (input.Get() < 0) throw std::system_error(errno, std::generic_category(), "Could not open /dev/null");
    Pipe report = MakePipe();
    const pid_t parent = ::getpid();
    // posix_spawn cannot ask for the death signal, so this one program is forked.
    const pid_t pid = ::fork();
    if (pid < 0) throw std::system_error(errno, std::generic_category(), "Could not start " + arguments.front());
    if (pid == 0) BecomeProgram(argv.data(), input.Get(), output, report.Write.Get(), parent);
    report.Write = FileDescriptor();
    int failure = 0;
    ssize_t count = 0;
    do {
        count = ::read(report.Read.Get(), &failure, sizeof failure);
    } while (count < 0 && errno == EINTR);
    if (count == static_cast<ssize_t>(sizeof failure)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        throw ProcessStartException(failure, std::generic_category(), "Could not start " + arguments.front());
    }
    return pid;
}

int ExitCodeOf(int status) noexcept {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// What a terminal shows of a line: the line's end (CR before LF) dropped, and of a line the program
// redraws, what follows its last CR.
std::string_view Shown(std::string_view line) {
    while (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t redrawn = line.rfind('\r');
    return redrawn == std::string_view::npos ? line : line.substr(redrawn + 1);
}

// Hands on each line as it comes and the line being written as far as it has come, then the last one
// without an end, then waits for the program's end.
boost::asio::awaitable<void> WatchAsync(std::shared_ptr<LiveProcess::State> state, stream_descriptor output,
                                        stream_descriptor exitSignal, LiveProcess::LineHandler onLine,
                                        LiveProcess::ExitHandler onExit) {
    std::string pending;
    std::array<char, 8192> buffer{};
    const auto handOn = [&](std::string_view line, bool finished) {
        if (onLine) onLine(std::string(Shown(line)), finished);
    };
    for (;;) {
        std::size_t count = 0;
        try {
            count = co_await output.async_read_some(boost::asio::buffer(buffer), boost::asio::use_awaitable);
        } catch (const boost::system::system_error&) {
            break;  // the end of the output (or a pipe that broke, which ends it the same way)
        }
        pending.append(buffer.data(), count);
        std::size_t start = 0;
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n', start)) {
            handOn(std::string_view(pending).substr(start, end - start), true);
            start = end + 1;
        }
        pending.erase(0, start);
        // What a redraw covers is gone from the screen: only the last drawing is kept, with the CR
        // that may end it, which keeps it on the screen until the next one.
        if (const std::size_t drawn = pending.find_last_not_of('\r'); drawn != std::string::npos) {
            if (const std::size_t redrawn = pending.rfind('\r', drawn); redrawn != std::string::npos) {
                pending.erase(0, redrawn + 1);
            }
        }
        while (text::Utf16Length(pending) > LiveProcess::MaxLineUnits) {
            const std::size_t piece = text::CutUtf16(pending, LiveProcess::MaxLineUnits).size();
            handOn(std::string_view(pending).substr(0, piece), true);
            pending.erase(0, piece);
        }
        if (!pending.empty()) handOn(pending, false);
    }
    if (!pending.empty()) handOn(pending, true);
    try {
        co_await exitSignal.async_wait(stream_descriptor::wait_read, boost::asio::use_awaitable);
    } catch (const boost::system::system_error&) {
        // Waited for below instead, without reaping, so that Stop is never held up by the wait.
        siginfo_t ended{};
        while (::waitid(P_PID, static_cast<id_t>(state->Pid), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
    }
    int status = 0;
    {
        // Reaped under the lock, so that Stop never signals an id the system has handed on.
        const std::lock_guard lock(state->Mutex);
        while (::waitpid(state->Pid, &status, 0) < 0 && errno == EINTR) {
        }
        state->Reaped = true;
    }
    if (onExit) onExit(ExitCodeOf(status));
}

}  // namespace

std::unique_ptr<LiveProcess> LiveProcess::Start(Runtime& runtime, const std::vector<std::string>& arguments,
                                                LineHandler onLine, ExitHandler onExit) {
    Pipe output = MakePipe();
    auto state = std::make_shared<State>();
    state->Pid = Fork(arguments, output.Write.Get());
    // Set here too, so that a Stop right after the start reaches the group before the child made it.
    ::setpgid(state->Pid, state->Pid);
    output.Write = FileDescriptor();
    auto process = std::make_unique<LiveProcess>(state);
    FileDescriptor exitSignal(static_cast<int>(::syscall(SYS_pidfd_open, state->Pid, 0)));
    if (exitSignal.Get() < 0) {
        const int error = errno;
        process->Stop();
        int status = 0;
        while (::waitpid(state->Pid, &status, 0) < 0 && errno == EINTR) {
        }
        state->Reaped = true;
        throw std::system_error(error, std::generic_category(), "Could not watch " + arguments.front());
    }
    const auto strand = runtime.NewStrand();
    stream_descriptor outputPipe(strand, output.Read.Release());
    stream_descriptor exitWatch(strand, exitSignal.Release());
    boost::asio::co_spawn(strand,
                          WatchAsync(state, std::move(outputPipe), std::move(exitWatch), std::move(onLine),
                                     std::move(onExit)),
                          boost::asio::detached);
    return process;
}

LiveProcess::~LiveProcess() { Stop(); }

void LiveProcess::Stop() noexcept {
    const std::lock_guard lock(state_->Mutex);
    if (!state_->Reaped) ::kill(-state_->Pid, SIGKILL);
}

pid_t LiveProcess::ProcessGroup() const noexcept { return state_->Pid; }

}  // namespace wrenhold::core::process
