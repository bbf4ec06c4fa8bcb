// A small program for the crash tests, run as a child process: it starts as the desktop program
// does (guarded application, crash handler attached), then fails in the way its argument names, or,
// with "start", opens a main window and prints what a crash window shows over it.
//
//     crash_child throw-from-slot | throw-on-thread | segv | segv-on-thread | start
//
// "start" prints "heading:" and the crash window's heading on one line, then the details; or
// "none" when no crash window shows within a few seconds.
#include "common/Diagnostics/CrashHandler.h"
#include "common/Diagnostics/GuardedApplication.h"

#include <sys/resource.h>

#include <QDeadlineTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>

Q_IMPORT_QML_PLUGIN(Wrenhold_CommonPlugin)

namespace {

// The secret that the report must not show.
constexpr const char* Failure = "The store refused Server=db;Password=hunter2";

QQuickWindow* CrashWindow(const QWindow* main) {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window != main && window->isVisible()) return qobject_cast<QQuickWindow*>(window);
    }
    return nullptr;
}

QString TextOf(const QQuickWindow& window, const char* name) {
    const auto* item = window.findChild<QQuickItem*>(QString::fromLatin1(name));
    return item == nullptr ? QString() : item->property("text").toString();
}

// Watches for the crash window over the main window; prints it, or "none", and quits.
void PrintCrashWindow(QTimer& poll, const QQuickWindow& main) {
    const QDeadlineTimer deadline(3000);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&main, deadline] {
        if (const QQuickWindow* crash = CrashWindow(&main)) {
            std::printf("heading:%s\n%s", qPrintable(TextOf(*crash, "HeadingText")),
                        TextOf(*crash, "DetailsBox").toUtf8().constData());
            QCoreApplication::exit(0);
        } else if (deadline.hasExpired()) {
            std::printf("none");
            QCoreApplication::exit(0);
        }
    });
    poll.start(20);
}

// A write to an address no program may use: the system raises SIGSEGV for address 0x10.
void WriteToAForbiddenAddress() {
    const volatile std::uintptr_t address = 16;  // volatile: the compiler cannot see the address
    *reinterpret_cast<volatile int*>(address) = 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The failures here are expected: no core dump for them.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);

    wrenhold::desktop::GuardedApplication application(argc, argv);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    std::unique_ptr<QQuickWindow> main;
    wrenhold::desktop::CrashHandler::Attach("Wrenhold Ondrel", engine, [&main] { return main.get(); });

    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    QTimer poll;
    if (mode == "throw-from-slot") {
        QTimer::singleShot(0, &application, [] { throw std::runtime_error(Failure); });
    } else if (mode == "throw-on-thread") {
        QTimer::singleShot(0, &application, [] { std::thread([] { throw std::runtime_error(Failure); }).join(); });
    } else if (mode == "segv") {
        QTimer::singleShot(0, &application, [] { WriteToAForbiddenAddress(); });
    } else if (mode == "segv-on-thread") {
        QTimer::singleShot(0, &application, [] { std::thread(WriteToAForbiddenAddress).join(); });
    } else if (mode == "start") {
        main = std::make_unique<QQuickWindow>();
        main->resize(800, 600);
        main->show();
        PrintCrashWindow(poll, *main);
    } else {
        std::fprintf(stderr, "Unknown mode.\n");
        return 2;
    }
    return application.exec();
}
