#include "app/Startup/Program.h"

#include "app/Startup/App.h"
#include "app/Startup/FirstFrameNote.h"
#include "common/Diagnostics/GuardedApplication.h"
#include "common/Views/ScreenFit.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "sql/FreeTdsConfiguration.h"

#include <QByteArray>
#include <QFont>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QString>

#include <cstddef>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace wrenhold::desktop {

namespace {

using core::diagnostics::DiagnosticLog;

// Qt's debug and information messages are left out; warnings and worse are what a user or a
// developer needs to see when a form misbehaves.
void WriteQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    const QByteArray line = qFormatLogMessage(type, context, message).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    DiagnosticLog::Write("Qt", std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
}

}  // namespace

std::unique_ptr<GuardedApplication> Program::BuildApp(int& argc, char** argv) {
    qInstallMessageHandler(WriteQtMessage);
    QQuickStyle::setStyle(QStringLiteral("Universal"));
    auto application = std::make_unique<GuardedApplication>(argc, argv);
    // Set before any form loads, so that the style's own fonts take the family too.
    QGuiApplication::setFont(QFont(QStringLiteral("Inter")));
    return application;
}

int Program::Main(int argc, char** argv) {
    // FreeTDS finds the program's settings through FREETDSCONF, which is set here, before any thread
    // could read the environment while it changes. Should that fail, every FreeTDS connection reports
    // why; nothing sets the variable later.
    try {
        sql::FreeTdsConfiguration::Prepare();
    } catch (const std::exception& failure) {
        DiagnosticLog::Error("Startup", "Preparing FreeTDS's settings", failure);
    }
    const std::unique_ptr<GuardedApplication> application = BuildApp(argc, argv);
    App app(*application);
    try {
        app.OnFrameworkInitializationCompleted();
    } catch (const std::filesystem::filesystem_error& failure) {
        // A settings or list file that is there but cannot be read at all: starting without it
        // would overwrite it at the next change.
        DiagnosticLog::Error("Startup", "Starting the program", failure);
        std::fprintf(stderr,
                     "Wrenhold Ondrel could not start: it cannot read %s (%s). Let it read the file, or move the "
                     "file away to start without it.\n",
                     failure.path1().string().c_str(), failure.code().message().c_str());
        return 1;
    } catch (const std::exception& failure) {
        DiagnosticLog::Error("Startup", "Starting the program", failure);
        std::fprintf(stderr, "Wrenhold Ondrel could not start: %s\n", failure.what());
        return 1;
    }
    QQuickWindow& window = *app.MainWindow();
    if (FirstFrameNote::Asked()) FirstFrameNote::Attach(window, stdout);
    ScreenFit::Place(window);
    window.show();
    return GuardedApplication::exec();
}

}  // namespace wrenhold::desktop
