#include "core/identity/BrowserLauncher.h"

#include "core/identity/AuthenticationFailed.h"
#include "core/process/ChildProcess.h"

#include <fmt/format.h>

#include <cerrno>
#include <stdexcept>
#include <utility>
#include <vector>

namespace wrenhold::core::identity {

using process::ProcessStartException;
using process::RunLauncherAsync;

SystemBrowserLauncher::SystemBrowserLauncher(std::string opener) : opener_(std::move(opener)) {}

boost::asio::awaitable<void> SystemBrowserLauncher::OpenAsync(std::string url, CancelToken token) {
    // Only our own authorization address is ever opened; an opener reads anything else as a file or
    // an option.
    if (!url.starts_with("https://") && !url.starts_with("http://")) {
        throw std::invalid_argument("Only a web address can be opened in the browser.");
    }
    std::vector<std::string> command = {opener_, std::move(url)};
    int exitCode = 0;
    try {
        exitCode = co_await RunLauncherAsync(std::move(command), std::move(token));
    } catch (const ProcessStartException& failure) {
        const std::string reason = failure.code().value() == ENOENT ? "it was not found" : failure.code().message();
        throw AuthenticationFailedException(
            fmt::format("The system browser could not be opened to sign in: {} could not be started ({}). Install "
                        "xdg-utils and set a default web browser, or use your az login instead.",
                        opener_, reason),
            std::current_exception());
    }
    if (exitCode != 0) {
        throw AuthenticationFailedException(fmt::format(
            "The system browser could not be opened to sign in: {} ended with code {}. Set a default web browser for "
            "your desktop, or use your az login instead.",
            opener_, exitCode));
    }
}

}  // namespace wrenhold::core::identity
