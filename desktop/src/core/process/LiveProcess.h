#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wrenhold::core {
class Runtime;
}

namespace wrenhold::core::process {

// A long-running program whose output is shown while it runs (a collector run inside this program).
// It is started directly from an argument list (no shell reads them) in a process group of its own,
// with standard input closed and standard output and standard error on one pipe, so that its lines
// arrive in the order it wrote them. It is killed by the system when the thread that started it ends,
// so start it from a thread that lives as long as the program (the Qt thread).
class LiveProcess {
public:
    static constexpr std::size_t MaxLineUnits = 4096;

    // Called on a runtime thread, one call per line, without the line's end (LF or CR LF). A line the
    // program redraws with CR shows as what follows its last CR, as on a terminal. `finished` is false
    // for the line being written, handed on as far as it has come whenever output arrives without its
    // end; the next call replaces it. A line longer than MaxLineUnits UTF-16 code units is handed on
    // in pieces of at most that length, so that output without line ends never grows without bound.
    using LineHandler = std::function<void(std::string line, bool finished)>;
    // Called on a runtime thread once every line has been handed on and the program has been reaped,
    // with its exit code (128 and the signal's number when a signal ended it).
    using ExitHandler = std::function<void(int exitCode)>;

    // Starts the program, whose path must name its folder (it is not looked up on PATH). Throws
    // ProcessStartException when it cannot be run. The handlers may be called after this object is
    // gone, until the program has ended.
    [[nodiscard]] static std::unique_ptr<LiveProcess> Start(Runtime& runtime, const std::vector<std::string>& arguments,
                                                            LineHandler onLine, ExitHandler onExit);

    LiveProcess(const LiveProcess&) = delete;
    LiveProcess& operator=(const LiveProcess&) = delete;
    // Stops the program.
    ~LiveProcess();

    // Kills the program and everything in its process group; does nothing once it has been reaped.
    void Stop() noexcept;

    // The program's process id, which is also its process group's.
    [[nodiscard]] pid_t ProcessGroup() const noexcept;

    struct State;
    // Made by Start.
    explicit LiveProcess(std::shared_ptr<State> state) noexcept : state_(std::move(state)) {}

private:
    std::shared_ptr<State> state_;
};

}  // namespace wrenhold::core::process
