#pragma once

#include "core/runtime/CancelToken.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <cstddef>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// Programs run as an argument list, never through a shell, so no argument is ever read as a command.
// The program is looked up on PATH unless it names a folder; it reads nothing from standard input
// unless it is given input, runs in a process group of its own, inherits the environment and no descriptor beyond the three
// standard streams.
namespace wrenhold::core::process {

// The program could not be started; code() is the system's reason (ENOENT when it was not found,
// EACCES when it may not be run).
class ProcessStartException : public std::system_error {
public:
    using std::system_error::system_error;
};

struct ProcessOutput {
    // The exit code, or 128 and the signal's number when a signal ended the program.
    int ExitCode = 0;
    // What it wrote, each cut at its limit (the rest is read and dropped, so the program never blocks).
    std::string Output;
    std::string Errors;
};

struct ProcessLimits {
    std::size_t OutputBytes = 1 << 20;
    std::size_t ErrorBytes = 64 << 10;
};

// Runs the program to its end on the calling coroutine's executor, capturing what it writes. Input,
// when given, is written to its standard input, which is then closed; a program that ends without
// reading all of it is no failure. When the token is cancelled, the program and everything it started
// in its process group are killed and reaped before OperationCanceledException is thrown.
[[nodiscard]] boost::asio::awaitable<ProcessOutput> RunProcessAsync(std::vector<std::string> arguments,
                                                                    CancelToken token, ProcessLimits limits = {},
                                                                    std::optional<std::string> input = {});

// Starts a program that hands work to another and normally ends at once (a launcher), with its output
// discarded, and gives its exit code when it ends. When the await ends early (the token, or the
// coroutine being cancelled), the program is left running and is reaped in the background when it ends.
[[nodiscard]] boost::asio::awaitable<int> RunLauncherAsync(std::vector<std::string> arguments, CancelToken token);

}  // namespace wrenhold::core::process
