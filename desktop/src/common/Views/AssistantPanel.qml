import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common

// The assistant's conversation over its chat model. The hosts place it: the dock beside the main
// window shows the pop-out button, the pop-out window the dock button; the panel only asks them to
// move it, through popOutRequested and dockRequested.
Pane {
    id: panel

    // The chat model the panel shows; null shows an empty panel whose handlers do nothing.
    property QtObject assistant: null
    property bool canPopOut: false
    property bool canDock: false

    signal popOutRequested()
    signal dockRequested()

    padding: 12

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Label {
            objectName: "Title"
            text: "Wrenhold AI Assistant"
            font.weight: Font.DemiBold
            textFormat: Text.PlainText
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "PopOutButton"
                visible: panel.canPopOut
                text: "Pop out"
                onClicked: panel.popOutRequested()
            }
            Button {
                objectName: "DockButton"
                visible: panel.canDock
                text: "Dock"
                onClicked: panel.dockRequested()
            }
        }
    }
}
