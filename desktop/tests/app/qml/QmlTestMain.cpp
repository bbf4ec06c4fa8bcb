// The Qt Quick Test program of the desktop application: runs the tst_*.qml files beside it on an
// offscreen window in the Universal style, with the Wrenhold.Desktop module.
#include "qtsupport/OffscreenEnvironment.h"

#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Wrenhold_DesktopPlugin)

int main(int argc, char** argv) {
    const wrenhold::testing::OffscreenEnvironment environment;
    qputenv("QT_QUICK_CONTROLS_STYLE", "Universal");
    return quick_test_main(argc, argv, "app_qml_tests", QUICK_TEST_SOURCE_DIR);
}
