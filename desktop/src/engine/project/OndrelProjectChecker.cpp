#include "engine/project/OndrelProjectChecker.h"

#include "core/diagnostics/SecretScrubber.h"
#include "core/runtime/AsyncSemaphore.h"
#include "core/runtime/FirstFailure.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/text/Text.h"
#include "monitor/SqlErrors.h"
#include "monitor/SqlPasswordRequiredException.h"
#include "sql/SqlException.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#pragma GCC diagnostic pop

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

namespace wrenhold::ondrel {

using core::FirstFailure;
using core::diagnostics::SecretScrubber;
using monitor::SqlPasswordRequiredException;

namespace {

// One monitor's turn: waits for a slot, checks, and gives the slot back however the check ends. A
// failure is recorded rather than thrown; its check is never shown.
boost::asio::awaitable<OndrelCheck> CheckInTurnAsync(const OndrelProjectChecker::CheckFunction& check,
                                                     const OndrelMonitor& monitor, core::AsyncSemaphore& slots,
                                                     FirstFailure& failure) {
    try {
        const core::AsyncSemaphore::Permit slot = co_await slots.AcquireAsync(failure.Token());
        co_return co_await check(monitor, failure.Token());
    } catch (...) {
        failure.Record(std::current_exception());
    }
    co_return OndrelCheck{};
}

// Every monitor's check in the project's order, whatever order they end in.
boost::asio::awaitable<SharedList<OndrelCheck>> CheckMonitorsAsync(const OndrelProjectChecker::CheckFunction& check,
                                                                   const OndrelProject& project,
                                                                   core::CancelToken token) {
    // A group of no operations never calls back: its awaiter would be dropped unfinished.
    if (project.Monitors.empty()) co_return SharedList<OndrelCheck>{};

    core::AsyncSemaphore slots(static_cast<std::size_t>(std::max(project.Settings.AtATime, 1)));
    FirstFailure failure(token);
    // Started on one strand, the checks ask for their slots in list order, so they are let in in
    // that order.
    const auto strand = boost::asio::make_strand(co_await boost::asio::this_coro::executor);
    using Turn = decltype(boost::asio::co_spawn(strand, std::declval<boost::asio::awaitable<OndrelCheck>>(),
                                                boost::asio::deferred));
    std::vector<Turn> turns;
    turns.reserve(project.Monitors.size());
    for (const OndrelMonitor& monitor : project.Monitors) {
        turns.push_back(
            boost::asio::co_spawn(strand, CheckInTurnAsync(check, monitor, slots, failure), boost::asio::deferred));
    }
    // Waits for every turn, even after a failure, so that no check outlives the test. The turns
    // record their failures rather than throw, and the group gives their checks in list order.
    auto [completionOrder, thrown, checks] =
        co_await boost::asio::experimental::make_parallel_group(std::move(turns))
            .async_wait(boost::asio::experimental::wait_for_all(), boost::asio::use_awaitable);
    failure.RethrowIfAny();
    co_return SharedList<OndrelCheck>(std::move(checks));
}

// The sentence for a store login whose password is missing or was refused, with the command that
// saves it. The command is for pasting into a shell, so each value is quoted as the shell needs it.
std::string PasswordProblem(const SqlPasswordRequiredException& error, const std::optional<std::string>& serviceName) {
    std::string problem = error.WasRefused()
                              ? fmt::format("SQL Server refused the saved password for {}.", error.UserName())
                              : fmt::format("The password for {} is not saved.", error.UserName());
    problem += " Save it with: wrenhold monitor password";
    if (serviceName) {
        problem += " --service " + text::ShellWordAs(text::ShellStyle::Bare, *serviceName);
    }
    problem += " --server " + text::ShellWordAs(text::ShellStyle::Bare, error.Server());
    problem += " --user " + text::ShellWordAs(text::ShellStyle::Bare, error.UserName());
    return problem;
}

}  // namespace

OndrelProjectChecker::OndrelProjectChecker(StoreOpener openStore, CheckFunction check,
                                           std::shared_ptr<const monitor::alerts::AlertSecrets> secrets,
                                           std::optional<std::string> serviceName)
    : openStore_(std::move(openStore)),
      check_(std::move(check)),
      secrets_(std::move(secrets)),
      serviceName_(text::TrimmedOrNone(serviceName)) {
    if (!openStore_ || !check_ || !secrets_) {
        throw std::invalid_argument("OndrelProjectChecker needs a store opener, a check function and the secrets.");
    }
}

boost::asio::awaitable<OndrelProjectCheck> OndrelProjectChecker::CheckAsync(OndrelProject project,
                                                                            core::CancelToken token) const {
    std::optional<ProjectServerCheck> store;
    if (project.Store) {
        std::optional<std::string> problem = co_await ProblemAsync(*project.Store, token);
        store = ProjectServerCheck{.Server = *project.Store, .IsStore = true, .Problem = std::move(problem)};
    }

    SharedList<OndrelCheck> monitors = co_await CheckMonitorsAsync(check_, project, token);

    std::vector<ProjectChannelCheck> channels;
    channels.reserve(project.Alerts.Channels.size());
    for (const monitor::alerts::AlertChannel& channel : project.Alerts.Channels) {
        channels.push_back({.Channel = channel, .SecretSaved = !channel.NeedsSecret() || Saved(channel)});
    }
    co_return OndrelProjectCheck{
        .Store = std::move(store), .Monitors = std::move(monitors), .Channels = std::move(channels)};
}

boost::asio::awaitable<std::optional<std::string>> OndrelProjectChecker::ProblemAsync(monitor::WatchedServer server,
                                                                                      core::CancelToken token) const {
    std::optional<std::string> problem;
    try {
        monitor::ISqlService& service = openStore_(server);
        const std::unique_ptr<sql::ISqlConnection> connection = co_await service.OpenAsync(server.Target, token);
        // Named, not made inside the co_await: GCC 12 destroys such a temporary twice.
        sql::SqlCommand query{.Text = "SELECT 1", .Parameters = {}};
        co_await connection->QueryAsync(std::move(query), token);
        co_return std::nullopt;
    } catch (const core::OperationCanceledException&) {
        throw;
    } catch (const SqlPasswordRequiredException& e) {
        problem = PasswordProblem(e, serviceName_);
    } catch (const sql::SqlException& e) {
        problem = SecretScrubber::Scrub(monitor::SqlErrors::WithoutValues(e.what()));
    } catch (const std::exception& e) {
        problem = SecretScrubber::Scrub(e.what());
    }
    // However a layer below reported the caller's cancellation, it ends the test rather than
    // becoming a problem to show.
    token.ThrowIfCancellationRequested();
    co_return problem;
}

bool OndrelProjectChecker::Saved(const monitor::alerts::AlertChannel& channel) const noexcept {
    try {
        return secrets_->Get(channel).has_value();
    } catch (...) {
        return false;
    }
}

}  // namespace wrenhold::ondrel
