#include "engine/probes/ping/EchoBudget.h"

#include <gtest/gtest.h>

namespace wrenhold::ondrel {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(EchoBudgetTest, EachEchoWaitsItsShareOfTheTimeLimitButAtLeast100Milliseconds) {
    struct Case {
        std::int32_t TimeoutSeconds;
        std::int32_t Count;
        milliseconds Wait;
    };
    const Case cases[] = {{30, 4, milliseconds(7500)}, {1, 4, milliseconds(250)}, {2, 50, milliseconds(100)},
                          {10, 3, milliseconds(3333)}, {1, 1, milliseconds(1000)}, {1, 10, milliseconds(100)}};
    for (const auto& c : cases) {
        EXPECT_EQ(EchoBudget::EchoWait(c.TimeoutSeconds, c.Count), c.Wait) << c.TimeoutSeconds << " s, " << c.Count;
    }
}

TEST(EchoBudgetTest, SeriesEndsBeforeTheTimeLimitWithAReserveOfATenthUpTo250Milliseconds) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(EchoBudget(1, 4, start).End(), start + milliseconds(900));
    EXPECT_EQ(EchoBudget(2, 4, start).End(), start + milliseconds(1800));
    EXPECT_EQ(EchoBudget(30, 4, start).End(), start + milliseconds(29750));
}

// Echoes that each use their whole wait, as those to a host that never answers do.
milliseconds SilentSeries(std::int32_t timeoutSeconds, std::int32_t count, milliseconds lookup) {
    const auto start = std::chrono::steady_clock::now();
    const EchoBudget budget(timeoutSeconds, count, start);
    auto now = start + lookup;
    for (std::int32_t left = count; left > 0; --left) now += budget.NextWait(now, left);
    return std::chrono::duration_cast<milliseconds>(now - start);
}

TEST(EchoBudgetTest, SilentSeriesEndsWithinTheTimeLimit) {
    struct Case {
        std::int32_t TimeoutSeconds;
        std::int32_t Count;
        milliseconds Lookup;
    };
    const Case cases[] = {{1, 4, milliseconds(0)},  {1, 4, milliseconds(80)},  {30, 4, milliseconds(0)},
                          {2, 10, milliseconds(0)}, {1, 10, milliseconds(500)}, {5, 1, milliseconds(300)}};
    for (const auto& c : cases) {
        const milliseconds limit = seconds(c.TimeoutSeconds);
        EXPECT_LE(SilentSeries(c.TimeoutSeconds, c.Count, c.Lookup), limit - std::min(milliseconds(250), limit / 10))
            << c.TimeoutSeconds << " s, " << c.Count << " echoes, look-up " << c.Lookup.count() << " ms";
    }
}

TEST(EchoBudgetTest, EchoesKeepTheirWaitWhileTimeIsLeftAndShareWhatRemains) {
    const auto start = std::chrono::steady_clock::now();
    const EchoBudget budget(30, 4, start);
    // Answers came quickly: the last echo still has its full wait.
    EXPECT_EQ(budget.NextWait(start + milliseconds(40), 1), milliseconds(7500));
    // Earlier echoes took long: the rest share what is left.
    EXPECT_EQ(budget.NextWait(start + milliseconds(25750), 2), milliseconds(2000));
    EXPECT_EQ(budget.NextWait(start + seconds(30), 1), milliseconds(0));
    EXPECT_EQ(budget.NextWait(start + seconds(40), 3), milliseconds(0));
}

}  // namespace
}  // namespace wrenhold::ondrel
