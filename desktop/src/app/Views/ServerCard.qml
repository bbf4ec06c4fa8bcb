import QtQuick
import QtQuick.Controls
import Wrenhold.Common
import Wrenhold.Desktop

// The main window's "servercard": a flat button drawn as a card, with no padding, border or
// background of its own and its content stretched across it. Under the pointer and while pressed,
// the button takes the theme's list backgrounds. A click runs `command`; `tip`, when not empty, is
// the tooltip. The form puts the style's margin around it.
Button {
    id: root

    property AsyncCommand command
    property string tip

    padding: 0
    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0
    leftInset: 0
    rightInset: 0
    topInset: 0
    bottomInset: 0
    hoverEnabled: true
    enabled: command !== null && command.canExecute

    onClicked: command.execute()

    background: Rectangle {
        color: root.down ? MainWindowStyles.servercard.pressedBackground
                         : root.hovered ? MainWindowStyles.servercard.hoverBackground : "transparent"
    }

    PlainToolTip {
        text: root.tip
        visible: root.hovered && root.tip.length > 0
        delay: Qt.styleHints.mousePressAndHoldInterval
    }
}
