#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QWindow;

namespace wrenhold::desktop {

class NativeMenu;
class NativeMenuItem;

// Makes the key gestures of a window's menu work where the window draws that menu itself: every
// menu entry with a gesture becomes a shortcut of the window that runs the entry's command. Where
// the operating system shows the menu, it handles the gestures, and nothing is added.
// Forms call `MenuKeys.attach(window)`; C++ calls the static members.
class MenuKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Adds the window's shortcuts when the window is first shown (at once when it already shows).
    static void Attach(QWindow& window);
    // Adds one shortcut per menu entry with a gesture, in the order of Items; nothing without a menu
    // or with a menu the operating system shows.
    static void Add(QWindow& window);
    // Every entry of the menu and its submenus, depth first: each entry, then its submenu's entries.
    // Separators are left out.
    [[nodiscard]] static std::vector<NativeMenuItem*> Items(const NativeMenu& menu);

    Q_INVOKABLE void attach(QWindow* window);

private:
    class MenuItemCommand;
};

}  // namespace wrenhold::desktop
