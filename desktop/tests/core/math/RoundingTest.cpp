#include "core/math/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace wrenhold::core {
namespace {

TEST(RoundingTest, HalvesGoToTheEvenNeighbourAndOtherValuesToTheNearest) {
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    const Case cases[] = {
        {0.5, 0, 0.0},     {1.5, 0, 2.0},      {2.5, 0, 2.0},       {-2.5, 0, -2.0},   {2.4999, 0, 2.0},
        {2.5001, 0, 3.0},  {0.125, 2, 0.12},   {0.375, 2, 0.38},    {0.25, 1, 0.2},    {0.75, 1, 0.8},
        {1e17 + 1, 2, 1e17 + 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(RoundHalfToEven(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
    }
    EXPECT_TRUE(std::isnan(RoundHalfToEven(std::numeric_limits<double>::quiet_NaN(), 2)));
    EXPECT_EQ(RoundHalfToEven(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace wrenhold::core
