#include "common/Views/OwnerWindow.h"

#include <QGuiApplication>
#include <QWindow>

#include <ranges>

namespace wrenhold::desktop {

QWindow* OwnerWindow(QWindow* mainWindow) {
    // Qt lists the top-level windows in the order they were made.
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : std::views::reverse(windows)) {
        if (window->isVisible()) return window;
    }
    return mainWindow;
}

}  // namespace wrenhold::desktop
