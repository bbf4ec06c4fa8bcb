#include "app/Services/StoreView.h"

#include "core/runtime/AsyncSemaphore.h"
#include "core/runtime/FirstFailure.h"
#include "engine/project/OndrelProject.h"
#include "engine/store/OndrelStore.h"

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

#include <algorithm>
#include <utility>

namespace wrenhold::desktop {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;
using monitor::alerts::AlertState;

// The alerts whose server key starts with the project's key prefix, in their order.
std::vector<AlertState> OfProject(std::vector<AlertState> alerts, const std::string& prefix) {
    std::erase_if(alerts, [&prefix](const AlertState& alert) { return !alert.ServerKey.starts_with(prefix); });
    return alerts;
}

// One monitor's lines: its checks with a response time, oldest first, and its figure. Waits for a
// slot first and gives it back however the reads end; a failure is recorded, not thrown.
boost::asio::awaitable<void> ReadLinesAsync(const ondrel::OndrelStore& store, std::string key, Clock::time_point now,
                                            core::AsyncSemaphore& permits, core::FirstFailure& failure,
                                            StoredLinesMap& lines) {
    try {
        const core::AsyncSemaphore::Permit slot = co_await permits.AcquireAsync(failure.Token());
        const std::vector<ondrel::StoredCheck> checks =
            co_await store.HistoryAsync(key, now - 1h, now + 1min, StoreView::MostChecks, failure.Token());
        const ondrel::OndrelFigure figure = co_await store.OndrelAsync(key, now - 24h * 30, now + 1min, failure.Token());

        StoredLines stored{.Responses = {}, .Ondrel = figure};
        for (const ondrel::StoredCheck& check : checks) {
            if (check.ResponseMs) stored.Responses.push_back({.At = check.CheckedUtc, .Value = *check.ResponseMs});
        }
        std::ranges::stable_sort(stored.Responses, {}, &TimedValue::At);
        // Every turn runs on one strand, so the map is never written by two at once.
        lines.insert_or_assign(std::move(key), std::move(stored));
    } catch (...) {
        failure.Record(std::current_exception());
    }
}

boost::asio::awaitable<StoredLinesMap> ReadAllLinesAsync(const ondrel::OndrelStore& store,
                                                         std::vector<std::string> keys, Clock::time_point now,
                                                         core::CancelToken token) {
    StoredLinesMap lines;
    // A group of no operations never calls back: its awaiter would be dropped unfinished.
    if (keys.empty()) co_return lines;

    core::AsyncSemaphore permits(StoreView::MonitorsAtATime);
    core::FirstFailure failure(token);
    const auto strand = boost::asio::make_strand(co_await boost::asio::this_coro::executor);
    using Turn = decltype(boost::asio::co_spawn(strand, std::declval<boost::asio::awaitable<void>>(),
                                                boost::asio::deferred));
    std::vector<Turn> turns;
    turns.reserve(keys.size());
    for (std::string& key : keys) {
        turns.push_back(boost::asio::co_spawn(
            strand, ReadLinesAsync(store, std::move(key), now, permits, failure, lines), boost::asio::deferred));
    }
    // Waits for every turn, so that no read outlives the map it writes to.
    auto [completionOrder, thrown] = co_await boost::asio::experimental::make_parallel_group(std::move(turns))
                                         .async_wait(boost::asio::experimental::wait_for_all(),
                                                     boost::asio::use_awaitable);
    failure.RethrowIfAny();
    co_return lines;
}

}  // namespace

boost::asio::awaitable<StoreView> ReadStoreViewAsync(const ondrel::OndrelStore& store, std::string project,
                                                     std::vector<std::string> keys, Clock::time_point now,
                                                     core::CancelToken token) {
    StoreView view;
    const std::string prefix = ondrel::OndrelProject::KeyOf(project, "");
    view.OpenAlerts = OfProject(co_await store.Monitor().OpenAlertsAsync(token), prefix);
    view.RecentAlerts =
        OfProject(co_await store.Monitor().AlertsAsync(now - 24h, StoreView::MostAlertsRead, token), prefix);
    if (view.RecentAlerts.size() > StoreView::MostRecentAlerts) view.RecentAlerts.resize(StoreView::MostRecentAlerts);

    view.Lines = co_await ReadAllLinesAsync(store, std::move(keys), now, token);
    co_return view;
}

}  // namespace wrenhold::desktop
