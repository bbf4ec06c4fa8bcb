// The main of the GoogleTest programs for Qt code: their cases run on the Qt thread of an offscreen
// QGuiApplication, as view models do in the program.
#include "qtsupport/OffscreenEnvironment.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const wrenhold::testing::OffscreenEnvironment environment;
    ::testing::InitGoogleTest(&argc, argv);
    const QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
