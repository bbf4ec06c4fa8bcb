#pragma once

#include <chrono>
#include <cstdint>

namespace wrenhold::ondrel {

// How long each echo of one check may wait for its answer.
//
// Each echo is allowed TimeoutSeconds × 1000 / Count milliseconds, at least 100. Those waits alone
// add up to the whole time limit (more, where the 100 ms floor applies), and the look-up and the
// sends come on top: a host that never answers would let the check's own time limit end the check
// before the last echo did, and the user would read that the check timed out rather than that the
// host did not answer. So the series gets the time limit less a small reserve, counted from the
// check's start, and each echo waits at most an even share of what is left of it.
class EchoBudget {
public:
    // The check began at `start` and has `timeoutSeconds` (at least 1) for `count` (at least 1) echoes.
    EchoBudget(std::int32_t timeoutSeconds, std::int32_t count, std::chrono::steady_clock::time_point start) noexcept;

    // TimeoutSeconds × 1000 / Count, computed in real numbers and cut to whole milliseconds, but at
    // least 100 ms.
    [[nodiscard]] static std::chrono::milliseconds EchoWait(std::int32_t timeoutSeconds, std::int32_t count) noexcept;

    // The wait of the next echo at `now`, when `echoesLeft` echoes (the next one included) are still to
    // be sent: EchoWait, cut to an even share of the series' time left; zero once that is spent.
    [[nodiscard]] std::chrono::milliseconds NextWait(std::chrono::steady_clock::time_point now,
                                                     std::int32_t echoesLeft) const noexcept;

    // When the last echo must have ended: the time limit less a tenth of it, and less at most 250 ms,
    // which leaves room for the steps around the echoes and for timers that fire late.
    [[nodiscard]] std::chrono::steady_clock::time_point End() const noexcept { return end_; }

private:
    std::chrono::milliseconds echoWait_;
    std::chrono::steady_clock::time_point end_;
};

}  // namespace wrenhold::ondrel
