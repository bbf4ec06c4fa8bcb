// The Qt Quick Test program of the desktop application: runs the tst_*.qml files beside it on an
// offscreen window in the Universal style, with the Wrenhold.Desktop and Wrenhold.Common modules
// and the test harnesses, over a data folder of its own.
#include "app/qml/DialogHarness.h"
#include "app/qml/FormsHarness.h"
#include "app/qml/MainWindowHarness.h"
#include "app/qml/MonitorPageHarness.h"
#include "app/qml/OverviewHarness.h"
#include "app/qml/WebHarness.h"
#include "qtsupport/OffscreenEnvironment.h"
#include "support/TempFolder.h"

#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Wrenhold_DesktopPlugin)
Q_IMPORT_QML_PLUGIN(Wrenhold_CommonPlugin)

namespace {

class Setup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        static_cast<void>(engine);
        harness_ = std::make_unique<wrenhold::testing::OverviewHarness>();
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "OverviewHarness", harness_.get());
        dialogs_ = std::make_unique<wrenhold::testing::DialogHarness>();
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "DialogHarness", dialogs_.get());
        forms_ = std::make_unique<wrenhold::testing::FormsHarness>();
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "FormsHarness", forms_.get());
        // The last file's harness goes first: it takes its link handler with it.
        main_.reset();
        main_ = std::make_unique<wrenhold::testing::MainWindowHarness>();
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "MainWindowHarness", main_.get());
        pages_ = std::make_unique<wrenhold::testing::MonitorPageHarness>();
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "MonitorPageHarness", pages_.get());
        qmlRegisterSingletonInstance("Wrenhold.Testing", 1, 0, "WebHarness", &web_);
    }

private:
    std::unique_ptr<wrenhold::testing::OverviewHarness> harness_;
    std::unique_ptr<wrenhold::testing::DialogHarness> dialogs_;
    std::unique_ptr<wrenhold::testing::FormsHarness> forms_;
    std::unique_ptr<wrenhold::testing::MainWindowHarness> main_;
    std::unique_ptr<wrenhold::testing::MonitorPageHarness> pages_;
    wrenhold::testing::WebHarness web_;
};

}  // namespace

int main(int argc, char** argv) {
    const wrenhold::testing::OffscreenEnvironment environment;
    // The main window's assistant dock reads and writes its width there, never in the user's folder.
    const wrenhold::testing::TempFolder data;
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.Path().string()));
    qputenv("QT_QUICK_CONTROLS_STYLE", "Universal");
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "app_qml_tests", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "QmlTestMain.moc"
