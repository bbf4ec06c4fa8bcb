import QtQuick
import QtQuick.Controls
import Wrenhold.Common

// A button that runs a view model's command, enabled exactly while the command can run; `tip`, when
// not empty, is its tooltip. With no command (its owner is gone) it is off.
Button {
    id: root

    required property AsyncCommand command
    property string tip

    enabled: root.command?.canExecute ?? false
    hoverEnabled: true
    onClicked: {
        if (root.command)
            root.command.execute()
    }

    PlainToolTip {
        text: root.tip
        visible: root.hovered && root.tip.length > 0
        delay: Qt.styleHints.mousePressAndHoldInterval
    }
}
