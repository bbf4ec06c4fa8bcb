#pragma once

#include "qtsupport/TaskOutcome.h"

#include <QDir>
#include <QList>
#include <QString>

#include <type_traits>

class QQuickWindow;

namespace wrenhold::testing {

// Writes pictures of the program's windows, as they render offscreen, as PNG files into one folder.
class WindowShots {
public:
    // Makes the folder when it is not there.
    explicit WindowShots(const QString& folder);

    // Lets the window's bindings, layouts and pictures settle, then writes what it shows as
    // "<name>.png".
    void Shoot(QQuickWindow& window, const QString& name) const;

    // Calls `open`, which opens a dialog: either at once, or as a task that ends when the dialog
    // closes. Waits for the dialog's window, shoots it, then closes it as its close box does and
    // waits for the task, if any, to end.
    template <typename Open>
    void ShootDialog(const QString& name, Open open) const {
        const QList<QQuickWindow*> before = ShownWindows();
        if constexpr (std::is_void_v<decltype(open())>) {
            open();
            ShootAndClose(NewWindow(before, name), name);
        } else {
            const auto outcome = Start(open());
            ShootAndClose(NewWindow(before, name), name);
            Finish(outcome);
        }
    }

    // Processes the Qt thread's events for a while, so that what was changed has rendered.
    static void Settle();

    [[nodiscard]] QString Folder() const { return folder_.absolutePath(); }

private:
    void ShootAndClose(QQuickWindow& dialog, const QString& name) const;
    [[nodiscard]] static QList<QQuickWindow*> ShownWindows();
    // The window shown since `before`; fails with a sentence naming the dialog when none shows.
    [[nodiscard]] static QQuickWindow& NewWindow(const QList<QQuickWindow*>& before, const QString& name);

    QDir folder_;
};

}  // namespace wrenhold::testing
