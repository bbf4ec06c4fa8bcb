#pragma once

#include "core/runtime/CancelToken.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::core::process {

struct ProcessResult {
    // The tool's exit code (128 and the signal's number when a signal ended it); -1 when it did not
    // run to its end.
    int ExitCode = 0;
    // What the tool wrote to standard output, line by line, each line followed by a line feed.
    std::string Output;
    // What it wrote to standard error the same way, or this runner's message when it did not run to
    // its end.
    std::string Error;

    friend bool operator==(const ProcessResult&, const ProcessResult&) = default;
};

// Runs a command-line tool to its end under a time limit, blocking the calling thread, and collects
// what it prints. The tool is started directly (each argument arrives as given; no shell ever reads
// them), with standard input closed unless input is given, in a process group of its own. A tool that
// cannot be started or outlives the limit becomes a result, never an error; when the limit passes, the
// tool and everything it started are killed. Cancelling the token does the same and then throws
// OperationCanceledException.
class ProcessRunner {
public:
    static constexpr std::chrono::seconds DefaultLimit{120};

    explicit ProcessRunner(std::chrono::seconds limit = DefaultLimit) noexcept : limit_(limit) {}

    [[nodiscard]] ProcessResult Run(const std::string& file, const std::vector<std::string>& arguments,
                                    const std::optional<std::string>& input = std::nullopt,
                                    CancelToken token = {}) const;

private:
    std::chrono::seconds limit_;
};

}  // namespace wrenhold::core::process
