#pragma once

#include "engine/project/OndrelCheck.h"
#include "engine/project/OndrelMonitor.h"
#include "engine/project/OndrelProjectChecker.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace wrenhold::core {
class Runtime;
}  // namespace wrenhold::core

namespace wrenhold::desktop {

// The checks of several monitors, run on the runtime at most a given number at once and let in in
// the list's order; the results wait in the order the checks end until the taker takes every one
// that is there at once. Once started, the run goes on by itself until every check has ended, also
// when no one takes the results; it cancels nothing, as each check ends under its monitor's own
// time-out.
class CheckRun {
public:
    using CheckFunction = ondrel::OndrelProjectChecker::CheckFunction;

    // How one monitor's check ended: its check, or what the check function threw.
    struct Result {
        std::size_t Index = 0;  // the monitor's place in the list
        std::optional<ondrel::OndrelCheck> Check{};
        std::exception_ptr Failure{};
    };

    // Starts checking every monitor with `check`, which must allow concurrent calls, no more than `atOnce`
    // at once (at least one).
    CheckRun(core::Runtime& runtime, CheckFunction check, std::vector<ondrel::OndrelMonitor> monitors,
             std::size_t atOnce);

    // How many results the run gives: one per monitor.
    [[nodiscard]] std::size_t Count() const noexcept;

    // Every result not taken yet, in the order the checks ended; waits only while there is none, so
    // a check that ends while no one waits is handed over with the next batch. Ask only while fewer
    // than Count() results have been taken.
    [[nodiscard]] boost::asio::awaitable<std::vector<Result>> NextBatchAsync() const;

    // What the run's turns and its taker share; defined with them.
    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace wrenhold::desktop
