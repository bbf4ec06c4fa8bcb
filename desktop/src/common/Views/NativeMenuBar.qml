import QtQuick
import QtQuick.Controls
import Wrenhold.Common

// Draws a window's menu (a NativeMenu) inside the window, for where the operating system does not
// show it: one menu per top entry, each entry with its gesture beside it, enabled while the entry is
// enabled and its command, if any, can run. Picking an entry triggers it (NativeMenuItem.trigger).
// The menu is read once, when the bar is made.
MenuBar {
    id: bar

    required property NativeMenu menu

    Component {
        id: menuComponent

        FitMenu {}
    }

    Component {
        id: separatorComponent

        MenuSeparator {}
    }

    Component {
        id: entryComponent

        GestureMenuItem {
            required property NativeMenuItem entry

            objectName: entry.header
            text: entry.header
            gesture: entry.gesture
            enabled: entry.isEnabled && (entry.command === null || entry.command.canExecute)
            onTriggered: entry.trigger()
        }
    }

    // Fills the popup menu with the entries of the native menu, depth first.
    function fill(popup, nativeMenu) {
        for (let i = 0; i < nativeMenu.items.length; ++i) {
            const entry = nativeMenu.items[i]
            if (entry.header === undefined) {
                popup.addItem(separatorComponent.createObject(bar))
            } else if (entry.menu !== null) {
                const submenu = menuComponent.createObject(bar, { title: entry.header })
                fill(submenu, entry.menu)
                popup.addMenu(submenu)
            } else {
                popup.addItem(entryComponent.createObject(bar, { entry: entry }))
            }
        }
    }

    Component.onCompleted: {
        for (let i = 0; i < menu.items.length; ++i) {
            const entry = menu.items[i]
            if (entry.header === undefined || entry.menu === null)
                continue
            const popup = menuComponent.createObject(bar, { title: entry.header })
            fill(popup, entry.menu)
            bar.addMenu(popup)
        }
    }
}
