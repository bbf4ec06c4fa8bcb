#include "core/process/ProcessRunner.h"

#include "core/process/ChildProcess.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/system/system_error.hpp>
#pragma GCC diagnostic pop

#include <fmt/format.h>

#include <exception>
#include <string_view>
#include <system_error>
#include <utility>

namespace wrenhold::core::process {
namespace {

// The text as lines, each followed by a line feed: a line ends at a line feed, a carriage return and
// line feed, or a lone carriage return, and a last line without an end gets one.
std::string AsLines(std::string_view text) {
    std::string lines;
    lines.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lines += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            lines += text[i];
        }
    }
    if (!lines.empty() && lines.back() != '\n') lines += '\n';
    return lines;
}

std::string LimitInWords(std::chrono::seconds limit) {
    const auto count = limit.count();
    if (count % 60 == 0) return fmt::format("{} minute{}", count / 60, count == 60 ? "" : "s");
    return fmt::format("{} second{}", count, count == 1 ? "" : "s");
}

ProcessResult StartFailure(std::string_view file, std::string_view reason) {
    return ProcessResult{-1, "", fmt::format("Could not start {}: {}", file, reason)};
}

}  // namespace

ProcessResult ProcessRunner::Run(const std::string& file, const std::vector<std::string>& arguments,
                                 const std::optional<std::string>& input, CancelToken token) const {
    token.ThrowIfCancellationRequested();
    std::vector<std::string> command;
    command.reserve(arguments.size() + 1);
    command.push_back(file);
    command.insert(command.end(), arguments.begin(), arguments.end());

    CancelSource limit{token};
    limit.CancelAfter(limit_);
    // The blocking caller gets a context of its own, run on its thread, so that waiting here never
    // holds up the program's shared I/O threads.
    boost::asio::io_context context;
    std::optional<ProcessOutput> output;
    std::exception_ptr failure;
    boost::asio::co_spawn(context, RunProcessAsync(std::move(command), limit.Token(), {}, input),
                          [&](std::exception_ptr error, ProcessOutput result) {
                              if (error) {
                                  failure = error;
                              } else {
                                  output = std::move(result);
                              }
                          });
    context.run();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const OperationCanceledException&) {
            if (token.IsCancellationRequested()) throw;
            return ProcessResult{-1, "", fmt::format("{} did not finish in {}.", file, LimitInWords(limit_))};
        } catch (const std::system_error& refused) {
            // The system refused to start it (ProcessStartException), or to give the pipes or watch it.
            return StartFailure(file, refused.code().message());
        } catch (const boost::system::system_error& broken) {
            return StartFailure(file, broken.code().message());
        }
    }
    return ProcessResult{output->ExitCode, AsLines(output->Output), AsLines(output->Errors)};
}

}  // namespace wrenhold::core::process
