#include "common/Views/ScreenFit.h"

#include <gtest/gtest.h>

#include <vector>

namespace wrenhold::desktop {
namespace {

// The main window asks for 1320 by 840 and goes no smaller than 1040 by 520.
const QSize Wanted(1320, 840);
const QSize Minimum(1040, 520);

struct FitCase {
    const char* Name;
    QRect Available;
    QRect Placed;
};

TEST(ScreenFitTest, TheFirstGeometryFitsTheAvailableAreaWithRoomForAFrame) {
    const std::vector<FitCase> cases{
        {"a large screen keeps the asked size, centred", QRect(0, 0, 1920, 1080), QRect(300, 120, 1320, 840)},
        {"a 1280 by 800 screen", QRect(0, 0, 1280, 800), QRect(20, 20, 1240, 760)},
        {"a panel at the top", QRect(0, 30, 1280, 770), QRect(20, 50, 1240, 730)},
        {"a second screen", QRect(1920, 0, 1280, 800), QRect(1940, 20, 1240, 760)},
        {"below the minimum the top left stays on the screen", QRect(0, 0, 1024, 500), QRect(0, 0, 1040, 520)},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QRect placed = ScreenFit::FirstGeometry(Wanted, Minimum, c.Available);
        EXPECT_EQ(placed, c.Placed);
    }
}

}  // namespace
}  // namespace wrenhold::desktop
