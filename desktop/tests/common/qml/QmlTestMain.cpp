// The Qt Quick Test program of the desktop foundation: runs the tst_*.qml files beside it on an
// offscreen window in the Universal style, with the Wrenhold.Common module and the test harnesses,
// over a data folder of its own.
#include "common/qml/CommandHarness.h"
#include "common/qml/SettingsHarness.h"
#include "common/qml/ShellHarness.h"
#include "qtsupport/OffscreenEnvironment.h"
#include "support/TempFolder.h"

#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Wrenhold_CommonPlugin)

namespace {

class Setup : public QObject {
    Q_OBJECT

public slots:
    // Called by Qt Quick Test before each test file's engine loads it.
    void qmlEngineAvailable(QQmlEngine* /*engine*/) {
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "CommandHarness", &commands_);
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "ShellHarness", &shell_);
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "SettingsHarness", &settings_);
    }

private:
    wrenhold::testing::CommandHarness commands_;
    wrenhold::testing::ShellHarness shell_;
    wrenhold::testing::SettingsHarness settings_;
};

}  // namespace

int main(int argc, char** argv) {
    const wrenhold::testing::OffscreenEnvironment environment;
    const wrenhold::testing::TempFolder data;
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.Path().string()));
    qputenv("QT_QUICK_CONTROLS_STYLE", "Universal");
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "common_qml_tests", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "QmlTestMain.moc"
