import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Window
import Wrenhold.Common

// The assistant's conversation in a window of its own, over the same chat model as the dock it
// came from; the dock gives it that model. Docking back is closing it: the panel's Dock button
// closes it as the close box does, and the dock takes the conversation back when it has closed.
Window {
    id: window

    // The chat model the panel shows, as the dock hands it over.
    property alias assistant: panel.assistant

    // Raised once the window has gone from the screen, however it was closed.
    signal closed()

    title: "Wrenhold AI Assistant"
    width: 520
    height: 720
    minimumWidth: 320
    minimumHeight: 400
    color: Universal.background
    Universal.theme: WrenholdStyles.universalTheme

    // Shows the window centred over the owner, and owned by it; without an owner, alone and centred
    // on the screen.
    function showOver(owner) {
        transientParent = owner
        if (owner) {
            x = owner.x + Math.round((owner.width - width) / 2)
            y = owner.y + Math.round((owner.height - height) / 2)
        } else {
            x = Screen.virtualX + Math.round((Screen.width - width) / 2)
            y = Screen.virtualY + Math.round((Screen.height - height) / 2)
        }
        show()
    }

    onVisibleChanged: {
        if (!visible)
            closed()
    }

    AssistantPanel {
        id: panel

        objectName: "Panel"
        anchors.fill: parent
        canDock: true
        onDockRequested: window.close()
    }
}
