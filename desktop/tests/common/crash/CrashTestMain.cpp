// The main of the crash handler's tests: the whole program runs as the desktop program does, with
// the guarded application and the crash handler attached, over a data folder of its own.
#include "common/Diagnostics/CrashHandler.h"
#include "common/Diagnostics/GuardedApplication.h"
#include "common/crash/CrashTesting.h"
#include "qtsupport/OffscreenEnvironment.h"
#include "support/TempFolder.h"

#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Wrenhold_CommonPlugin)

int main(int argc, char** argv) {
    const wrenhold::testing::OffscreenEnvironment environment;
    const wrenhold::testing::TempFolder data;
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.Path().string()));
    ::testing::InitGoogleTest(&argc, argv);
    const wrenhold::desktop::GuardedApplication application(argc, argv);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    wrenhold::desktop::CrashHandler::Attach("Wrenhold Ondrel", engine,
                                            [] { return wrenhold::testing::MainWindow().data(); });
    return RUN_ALL_TESTS();
}
