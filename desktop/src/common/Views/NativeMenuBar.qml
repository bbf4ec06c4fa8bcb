import QtQuick
import QtQuick.Controls
import Wrenhold.Common

// Draws a window's menu (a NativeMenu) inside the window, for where the operating system does not
// show it: one menu per top entry, each entry with its gesture beside it, enabled while the entry is
// enabled and its command, if any, can run. Picking an entry triggers it (NativeMenuItem.trigger).
// The menu is read once, when the bar is made. Escape closes an open menu through its title, the
// way a click on the title does: the style's bar, told nothing, would take a menu closed by Escape
// under the pointer for an open one, and turn the next click on a title into a second close.
MenuBar {
    id: bar

    required property NativeMenu menu

    Component {
        id: menuComponent

        FitMenu {}
    }

    Component {
        id: topMenuComponent

        FitMenu {
            id: topMenu

            // The bar's item that shows the menu's title.
            property MenuBarItem titleItem: null

            closePolicy: Popup.CloseOnPressOutside

            Shortcut {
                sequence: "Escape"
                enabled: topMenu.visible && topMenu.titleItem !== null
                onActivated: topMenu.titleItem.triggered()
            }
        }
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
            const popup = topMenuComponent.createObject(bar, { title: entry.header })
            fill(popup, entry.menu)
            bar.addMenu(popup)
            popup.titleItem = bar.itemAt(bar.count - 1)
        }
    }
}
