import QtQuick
import QtQuick.Controls
import Wrenhold.Common

// A button that runs a view model's command, enabled exactly while the command can run; `tip`, when
// not empty, is its tooltip.
Button {
    id: root

    required property AsyncCommand command
    property string tip

    enabled: command.canExecute
    hoverEnabled: true
    onClicked: command.execute()

    PlainToolTip {
        text: root.tip
        visible: root.hovered && root.tip.length > 0
        delay: Qt.styleHints.mousePressAndHoldInterval
    }
}
