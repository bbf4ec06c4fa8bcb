#pragma once

#include <QObject>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <filesystem>

namespace wrenhold::desktop {

// The folder of the diagnostics logs and crash reports, and the way the windows open it in the
// system's file browser. Forms reach it as the QML singleton LogsFolder.
class LogsFolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "logs" in the per-user data folder, as it is now.
    [[nodiscard]] static std::filesystem::path Path();

    // With an owner window, creates the logs folder when it is missing and opens it in the
    // system's file browser; with none, nothing. Input/output and access errors are ignored.
    static void Open(QWindow* owner);

    Q_INVOKABLE void open(QWindow* owner) { Open(owner); }
};

}  // namespace wrenhold::desktop
