#include "engine/store/OndrelFigure.h"

#include <gtest/gtest.h>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono;

TEST(OndrelFigureTest, PercentIsRoundedToTwoPlacesHalfToEven) {
    const struct {
        std::int32_t checks;
        std::int32_t up;
        std::optional<double> percent;
    } cases[] = {
        {3, 2, 66.67},  {7, 7, 100},    {5, 0, 0},
        {800, 1, 0.12},  // 0.125 is halfway and goes to the even neighbour
        {800, 3, 0.38},  {800, 5, 0.62}, {1, 2, 200},  // not clamped
        {0, 0, std::nullopt}, {0, 5, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((OndrelFigure{.Checks = c.checks, .Up = c.up, .Down = c.checks - c.up}.Percent()), c.percent)
            << c.up << " of " << c.checks;
    }
}

TEST(OndrelFigureTest, DownTakesNoPartInThePercent) {
    EXPECT_EQ((OndrelFigure{.Checks = 3, .Up = 2, .Down = 90}.Percent()), 66.67);
}

TEST(OndrelFigureTest, StatusDayPercentIsNotRounded) {
    const year_month_day day{2026y / May / 1};
    EXPECT_EQ((StatusDay{.Date = day, .Checks = 3, .Up = 2}.Percent()), 200.0 / 3.0);
    EXPECT_EQ((StatusDay{.Date = day, .Checks = 800, .Up = 1}.Percent()), 0.125);
    EXPECT_EQ((StatusDay{.Date = day, .Checks = 0, .Up = 4}.Percent()), std::nullopt);
}

TEST(OndrelFigureTest, FiguresCompareByTheirMembers) {
    EXPECT_EQ((OndrelFigure{.Checks = 3, .Up = 2, .Down = 1}), (OndrelFigure{.Checks = 3, .Up = 2, .Down = 1}));
    EXPECT_NE((OndrelFigure{.Checks = 3, .Up = 2, .Down = 1}), (OndrelFigure{.Checks = 3, .Up = 2, .Down = 0}));
    const StatusDay day{.Date = 2026y / May / 1, .Checks = 3, .Up = 2};
    StatusDay other = day;
    EXPECT_EQ(other, day);
    other.Date = 2026y / May / 2;
    EXPECT_NE(other, day);
}

}  // namespace
}  // namespace wrenhold::ondrel
