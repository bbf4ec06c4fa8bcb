import QtQuick
import QtQuick.Controls
import Wrenhold.Common

// A button that reads as a link: its label in the theme's link colour, without padding or background.
AbstractButton {
    id: button

    padding: 0
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    focusPolicy: Qt.NoFocus

    contentItem: Label {
        id: label

        text: button.text
        textFormat: Text.PlainText
        color: WrenholdStyles.link.foreground
        font.underline: button.hovered
        horizontalAlignment: Text.AlignLeft
    }
}
