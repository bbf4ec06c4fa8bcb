#include "engine/probes/ping/EchoBudget.h"

#include <algorithm>

namespace wrenhold::ondrel {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds ShortestEchoWait{100};
constexpr milliseconds LongestReserve{250};

milliseconds Reserve(milliseconds limit) noexcept { return std::min(LongestReserve, limit / 10); }

}  // namespace

EchoBudget::EchoBudget(std::int32_t timeoutSeconds, std::int32_t count,
                       std::chrono::steady_clock::time_point start) noexcept
    : echoWait_(EchoWait(timeoutSeconds, count)) {
    const milliseconds limit = std::chrono::seconds(timeoutSeconds);
    end_ = start + limit - Reserve(limit);
}

milliseconds EchoBudget::EchoWait(std::int32_t timeoutSeconds, std::int32_t count) noexcept {
    const double share = timeoutSeconds * 1000.0 / count;
    return std::max(ShortestEchoWait, milliseconds(static_cast<milliseconds::rep>(share)));
}

milliseconds EchoBudget::NextWait(std::chrono::steady_clock::time_point now, std::int32_t echoesLeft) const noexcept {
    const auto left = std::chrono::duration_cast<milliseconds>(end_ - now);
    if (left <= milliseconds::zero()) return milliseconds::zero();
    return std::min(echoWait_, left / std::max(echoesLeft, 1));
}

}  // namespace wrenhold::ondrel
