import QtQuick
import QtQuick.Controls

// The tooltip of every form. Its text is always drawn as plain text: a tooltip often repeats a
// name, a path or a message from outside, and markup in it must show as the characters it is.
// Declare it inside the item it explains and bind `visible` to that item's hover.
ToolTip {
    id: root

    objectName: "ToolTip"

    contentItem: Label {
        objectName: "ToolTipText"
        text: root.text
        textFormat: Text.PlainText
        font: root.font
        wrapMode: Text.Wrap
    }
}
