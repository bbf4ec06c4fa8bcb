#include "app/ViewModels/Sparkline.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <vector>

namespace wrenhold::desktop {
namespace {

using namespace std::chrono_literals;

const std::chrono::system_clock::time_point Start = std::chrono::sys_days{std::chrono::year{2026} / 12 / 17};

struct SparkCase {
    const char* name;
    std::vector<TimedValue> values;
    std::optional<double> top;
    QList<QPointF> points;
};

void PrintTo(const SparkCase& c, std::ostream* out) { *out << c.name; }

class SparklineTest : public ::testing::TestWithParam<SparkCase> {};

TEST_P(SparklineTest, PlacesTheValuesBetweenZeroAndOne) {
    const QList<QPointF> points = Sparkline::Of(GetParam().values, GetParam().top);
    ASSERT_EQ(points.size(), GetParam().points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        EXPECT_DOUBLE_EQ(points[i].x(), GetParam().points[i].x()) << "x of point " << i;
        EXPECT_DOUBLE_EQ(points[i].y(), GetParam().points[i].y()) << "y of point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SparklineTest,
    ::testing::Values(
        SparkCase{"empty", {}, std::nullopt, {}},
        SparkCase{"one value", {{Start, 5}}, 10.0, {}},
        SparkCase{"two values", {{Start, 50}, {Start + 10s, 100}}, std::nullopt, {{0, 0.5}, {1, 1}}},
        SparkCase{"uneven gaps",
                  {{Start, 20}, {Start + 1s, 40}, {Start + 4s, 10}},
                  std::nullopt,
                  {{0, 0.5}, {0.25, 1}, {1, 0.25}}},
        SparkCase{"given top", {{Start, 50}, {Start + 2s, 200}}, 100.0, {{0, 0.5}, {1, 1}}},
        SparkCase{"equal values", {{Start, 7}, {Start + 1s, 7}, {Start + 2s, 7}}, std::nullopt,
                  {{0, 1}, {0.5, 1}, {1, 1}}},
        SparkCase{"all zero", {{Start, 0}, {Start + 1s, 0}}, std::nullopt, {{0, 0}, {1, 0}}},
        SparkCase{"same time", {{Start, 1}, {Start, 2}}, std::nullopt, {{0, 0.5}, {0, 1}}},
        SparkCase{"negative value held at zero", {{Start, -5}, {Start + 1s, 10}}, std::nullopt, {{0, 0}, {1, 1}}},
        SparkCase{"above the top held at one", {{Start, 5}, {Start + 1s, 30}}, 10.0, {{0, 0.5}, {1, 1}}},
        SparkCase{"top of zero", {{Start, 0}, {Start + 1s, 3}}, 0.0, {{0, 0}, {1, 1}}},
        // Points out of time order keep their x: only y is held.
        SparkCase{"out of order", {{Start, 1}, {Start + 4s, 1}, {Start + 2s, 2}}, std::nullopt,
                  {{0, 0.5}, {2, 0.5}, {1, 1}}}));

TEST(SparklineOfTest, TakesABoundedQueueAsAList) {
    const std::deque<TimedValue> values{{Start, 1}, {Start + 1s, 2}};
    EXPECT_EQ(Sparkline::Of(values), (QList<QPointF>{{0, 0.5}, {1, 1}}));
}

}  // namespace
}  // namespace wrenhold::desktop
