#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The generated meta-object code needs the whole item type for the call.
Q_MOC_INCLUDE(<QQuickItem>)

class QQuickItem;

namespace wrenhold::core {
class Runtime;
}  // namespace wrenhold::core

namespace wrenhold::desktop {

// Opens the update window from a form, over the window that holds the form's item, with a model
// over a new update client (the feed from WRENHOLD_UPDATE_URL or the maker's, the running version).
class UpdateLauncher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The update launcher is made by the program at start.")

public:
    // The runtime outlives the launcher.
    explicit UpdateLauncher(core::Runtime& runtime, QObject* parent = nullptr);

    // Nothing happens for an item outside a window or an engine. The window opens once the event
    // loop runs; a failure to make the client (an unusable WRENHOLD_UPDATE_URL) or to show the
    // window goes to the program's crash handling.
    Q_INVOKABLE void showOver(QQuickItem* item);

private:
    core::Runtime& runtime_;
};

}  // namespace wrenhold::desktop
