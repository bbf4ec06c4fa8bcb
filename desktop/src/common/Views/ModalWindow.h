#pragma once

#include <QCoro/QCoroTask>
#include <QVariantMap>

#include <memory>

class QObject;
class QQmlEngine;
class QQuickWindow;
class QUrl;
class QWindow;

namespace wrenhold::desktop {

// Deletes a window from the event loop: its end is usually observed inside one of its own signals.
struct DeleteLater {
    void operator()(QObject* object) const;
};

using WindowPointer = std::unique_ptr<QQuickWindow, DeleteLater>;

// The one way the desktop makes its windows from the QML files of its modules and shows them as
// modal dialogs. The engine must find the file's module (its static plugin imported, "qrc:/" on
// its import path).
class ModalWindow {
public:
    // Makes the window that the file describes, with its required properties set. Fails with
    // std::logic_error naming the file's errors when it is no window or cannot be made.
    [[nodiscard]] static WindowPointer Make(QQmlEngine& engine, const QUrl& file, const QVariantMap& properties);

    // Shows the window modally over the owner, centred on it, and ends when the window is closed.
    static QCoro::Task<> ShowAsync(QQuickWindow& window, QWindow& owner);
};

}  // namespace wrenhold::desktop
