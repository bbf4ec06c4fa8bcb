import QtQuick
import QtQuick.Controls
import Wrenhold.Common

// The monitor page's small button: padding 10 at the sides and 2 above and below, no minimum
// height, running a command of the page's model and enabled while it can run. The command is null
// while the page has no model; the button is disabled then. `tip`, when not empty, is its tooltip.
Button {
    id: root

    property AsyncCommand command
    property string tip

    leftPadding: 10
    rightPadding: 10
    topPadding: 2
    bottomPadding: 2
    topInset: 0
    bottomInset: 0
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    enabled: root.command ? root.command.canExecute : false
    hoverEnabled: true
    onClicked: root.command.execute()

    PlainToolTip {
        text: root.tip
        visible: root.hovered && root.tip.length > 0
        delay: Qt.styleHints.mousePressAndHoldInterval
    }
}
