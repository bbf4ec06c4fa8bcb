import QtQuick
import QtQuick.Controls
import Wrenhold.Common

// The tooltip of every form. Its text is always drawn as plain text: a tooltip often repeats a
// name, a path or a message from outside, and markup in it must show as the characters it is. It
// draws the whole text when it is short enough to draw, else its start (ShownText.block).
// Declare it inside the item it explains and bind `visible` to that item's hover.
ToolTip {
    id: root

    objectName: "ToolTip"

    contentItem: Label {
        objectName: "ToolTipText"
        text: ShownText.block(root.text)
        textFormat: Text.PlainText
        font: root.font
        wrapMode: Text.Wrap
    }
}
