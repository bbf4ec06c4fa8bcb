#include "common/Views/OwnerWindow.h"

#include <QWindow>
#include <gtest/gtest.h>

namespace wrenhold::desktop {
namespace {

TEST(OwnerWindowTest, TheLastVisibleWindowElseTheMainWindow) {
    QWindow main;
    EXPECT_EQ(OwnerWindow(&main), &main);
    EXPECT_EQ(OwnerWindow(nullptr), nullptr);

    QWindow first;
    QWindow second;
    first.show();
    EXPECT_EQ(OwnerWindow(&main), &first);
    second.show();
    EXPECT_EQ(OwnerWindow(&main), &second);
    second.hide();
    EXPECT_EQ(OwnerWindow(&main), &first);
    main.show();
    EXPECT_EQ(OwnerWindow(nullptr), &first) << "windows count in the order they were made";
}

}  // namespace
}  // namespace wrenhold::desktop
