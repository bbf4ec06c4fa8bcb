// The Qt Quick Test program of the desktop foundation: runs the tst_*.qml files beside it on an
// offscreen window in the Universal style, with the Wrenhold.Common module and the test harnesses,
// over a data folder of its own.
#include "common/qml/AccountHarness.h"
#include "common/qml/AssistantHarness.h"
#include "common/qml/AssistantSettingsHarness.h"
#include "common/qml/CommandHarness.h"
#include "common/qml/DockHarness.h"
#include "common/qml/SettingsHarness.h"
#include "common/qml/ServiceHarness.h"
#include "common/qml/ShellHarness.h"
#include "common/qml/UpdateHarness.h"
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
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "AccountHarness", &accounts_);
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "AssistantSettingsHarness", &assistantSettings_);
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "AssistantHarness", &assistants_);
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "CommandHarness", &commands_);
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "DockHarness", &docks_);
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "ServiceHarness", &services_);
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "ShellHarness", &shell_);
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "SettingsHarness", &settings_);
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "UpdateHarness", &updates_);
    }

    // The update check of the forms asks the loopback feed, never the maker's.
    [[nodiscard]] QByteArray feedUrl() const { return updates_.feedUrl().toUtf8(); }

private:
    wrenhold::testing::AccountHarness accounts_;
    wrenhold::testing::AssistantSettingsHarness assistantSettings_;
    wrenhold::testing::AssistantHarness assistants_;
    wrenhold::testing::CommandHarness commands_;
    wrenhold::testing::DockHarness docks_;
    wrenhold::testing::ServiceHarness services_;
    wrenhold::testing::ShellHarness shell_;
    wrenhold::testing::SettingsHarness settings_;
    wrenhold::testing::UpdateHarness updates_;
};

}  // namespace

int main(int argc, char** argv) {
    const wrenhold::testing::OffscreenEnvironment environment;
    const wrenhold::testing::TempFolder data;
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.Path().string()));
    qputenv("QT_QUICK_CONTROLS_STYLE", "Universal");
    Setup setup;
    qputenv("WRENHOLD_UPDATE_URL", setup.feedUrl());
    return quick_test_main_with_setup(argc, argv, "common_qml_tests", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "QmlTestMain.moc"
