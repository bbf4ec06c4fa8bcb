#pragma once

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QWindow>

#include <filesystem>
#include <string>
#include <vector>

namespace wrenhold::testing {

// The main window that the crash handler of the test program is given: whatever a test puts here.
inline QPointer<QWindow>& MainWindow() {
    static QPointer<QWindow> window;
    return window;
}

// The crash windows that are showing: visible windows titled with the application's name.
inline std::vector<QQuickWindow*> CrashWindows() {
    std::vector<QQuickWindow*> windows;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->title() == QStringLiteral("Wrenhold Ondrel")) {
            windows.push_back(qobject_cast<QQuickWindow*>(window));
        }
    }
    return windows;
}

// The text of the named item of a crash window.
inline QString TextOf(const QQuickWindow& window, const char* name) {
    const auto* item = window.findChild<QQuickItem*>(QString::fromLatin1(name));
    return item == nullptr ? QStringLiteral("<no %1>").arg(QString::fromLatin1(name)) : item->property("text").toString();
}

// A report as the crash window's details box holds it: the text box keeps lines, not their CR LF.
inline std::string AsShown(std::string report) {
    for (std::size_t at = report.find("\r\n"); at != std::string::npos; at = report.find("\r\n", at)) {
        report.erase(at, 1);
    }
    return report;
}

// The crash reports in a folder, in no order.
inline std::vector<std::filesystem::path> CrashReports(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> reports;
    if (!std::filesystem::exists(folder)) return reports;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("crash-")) reports.push_back(entry.path());
    }
    return reports;
}

}  // namespace wrenhold::testing
