// The desktop program's entry point.
#include "app/Startup/Program.h"

#include <QtQml/QQmlExtensionPlugin>

// The program's QML modules are static libraries: their plugins are imported here.
Q_IMPORT_QML_PLUGIN(Wrenhold_DesktopPlugin)
Q_IMPORT_QML_PLUGIN(Wrenhold_CommonPlugin)

int main(int argc, char** argv) { return wrenhold::desktop::Program::Main(argc, argv); }
