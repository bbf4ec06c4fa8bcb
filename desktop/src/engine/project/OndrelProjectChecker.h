#pragma once

#include "core/runtime/CancelToken.h"
#include "engine/project/OndrelCheck.h"
#include "engine/project/OndrelMonitor.h"
#include "engine/project/OndrelProject.h"
#include "engine/project/OndrelProjectCheck.h"
#include "monitor/ISqlService.h"
#include "monitor/WatchedServer.h"
#include "monitor/alerts/AlertChannel.h"
#include "monitor/alerts/AlertSecrets.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace wrenhold::ondrel {

// Tries everything a project needs before the collector runs it: its history store answers a
// query, a check can be made of every monitor, and every alert channel has its secret saved.
// Nothing is written anywhere and no alert is sent. Keeps nothing between runs, so runs may overlap;
// the checker must outlive each run.
class OndrelProjectChecker {
public:
    // The SQL service to open a server with; it must outlive the runs that use it.
    using StoreOpener = std::function<monitor::ISqlService&(const monitor::WatchedServer&)>;
    // One monitor's check. It turns the probe's own failures into failed checks and must be safe to
    // run for several monitors at once; anything it throws ends the whole test.
    using CheckFunction = std::function<boost::asio::awaitable<OndrelCheck>(const OndrelMonitor&, core::CancelToken)>;

    // The service name goes into the command that saves a missing store password; the desktop
    // gives none. The functions and the secrets must not be empty.
    OndrelProjectChecker(StoreOpener openStore, CheckFunction check,
                         std::shared_ptr<const monitor::alerts::AlertSecrets> secrets,
                         std::optional<std::string> serviceName = std::nullopt);

    // The store, then every monitor (at most the project's AtATime at once, admitted in list order),
    // then every channel. A failure of the check function, or the token's cancellation, ends the test
    // with that error once the checks still running have been cancelled and have ended.
    [[nodiscard]] boost::asio::awaitable<OndrelProjectCheck> CheckAsync(OndrelProject project,
                                                                        core::CancelToken token) const;

    // Why the server cannot be used, for the user to read, or nothing when it answered a query.
    // Only the token's cancellation passes through, as OperationCanceledException.
    [[nodiscard]] boost::asio::awaitable<std::optional<std::string>> ProblemAsync(monitor::WatchedServer server,
                                                                                  core::CancelToken token) const;

    // The channel's secret is saved; a secret store that cannot be read counts as none saved.
    [[nodiscard]] bool Saved(const monitor::alerts::AlertChannel& channel) const noexcept;

private:
    StoreOpener openStore_;
    CheckFunction check_;
    std::shared_ptr<const monitor::alerts::AlertSecrets> secrets_;
    std::optional<std::string> serviceName_;
};

}  // namespace wrenhold::ondrel
