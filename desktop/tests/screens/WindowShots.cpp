#include "screens/WindowShots.h"

#include "qtsupport/EventLoop.h"

#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>

#include <stdexcept>

namespace wrenhold::testing {

WindowShots::WindowShots(const QString& folder) : folder_(folder) {
    if (!folder_.mkpath(QStringLiteral("."))) {
        throw std::runtime_error("Could not make the folder " + folder.toStdString() + " for the pictures.");
    }
}

void WindowShots::Shoot(QQuickWindow& window, const QString& name) const {
    Settle();
    const QString path = folder_.filePath(name + QStringLiteral(".png"));
    if (!window.grabWindow().save(path)) {
        throw std::runtime_error("Could not write the picture " + path.toStdString() + ".");
    }
}

void WindowShots::ShootAndClose(QQuickWindow& dialog, const QString& name) const {
    Shoot(dialog, name);
    dialog.close();
}

void WindowShots::Settle() {
    static_cast<void>(ProcessEventsUntil([] { return false; }, std::chrono::milliseconds(400)));
}

QList<QQuickWindow*> WindowShots::ShownWindows() {
    QList<QQuickWindow*> shown;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick != nullptr && quick->isVisible()) {
            shown.append(quick);
        }
    }
    return shown;
}

QQuickWindow& WindowShots::NewWindow(const QList<QQuickWindow*>& before, const QString& name) {
    QQuickWindow* found = nullptr;
    const bool shown = ProcessEventsUntil([&] {
        for (QQuickWindow* window : ShownWindows()) {
            if (!before.contains(window) && window->isExposed()) found = window;
        }
        return found != nullptr;
    });
    if (!shown) throw std::runtime_error("The dialog for " + name.toStdString() + " did not show.");
    return *found;
}

}  // namespace wrenhold::testing
