// The start-up tests run in a program that starts as the desktop program does: the application that
// Program builds, with the program's QML modules. Every folder the program could write to is a
// temporary one, and the D-Bus session bus is one that does not exist, so that nothing reaches the
// user's own files or secret service.
#include "app/Startup/Program.h"
#include "common/Diagnostics/GuardedApplication.h"
#include "qtsupport/OffscreenEnvironment.h"
#include "support/TempFolder.h"

#include <QByteArray>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

Q_IMPORT_QML_PLUGIN(Wrenhold_DesktopPlugin)
Q_IMPORT_QML_PLUGIN(Wrenhold_CommonPlugin)

int main(int argc, char** argv) {
    const wrenhold::testing::OffscreenEnvironment environment;
    const wrenhold::testing::TempFolder home;
    const auto set = [&home](const char* name, const std::string& folder) {
        std::filesystem::create_directories(home.Path() / folder);
        qputenv(name, QByteArray::fromStdString((home.Path() / folder).string()));
    };
    set("HOME", "home");
    set("XDG_DATA_HOME", "data");
    set("XDG_CONFIG_HOME", "config");
    set("XDG_CACHE_HOME", "cache");
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            QByteArray::fromStdString("unix:path=" + (home.Path() / "no-bus").string()));
    qunsetenv("WRENHOLD_DIAGNOSTICS");
    ::testing::InitGoogleTest(&argc, argv);
    const auto application = wrenhold::desktop::Program::BuildApp(argc, argv);
    return RUN_ALL_TESTS();
}
