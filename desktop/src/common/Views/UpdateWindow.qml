import QtQuick
import QtQuick.Controls.Universal
import Wrenhold.Common

// The update window over its model: 480 wide, as tall as its content, not resizable. The check it
// shows is started and cancelled by whoever opens it (UpdateDialog).
Window {
    id: window

    required property UpdateViewModel model

    title: "Check for updates"
    Universal.theme: WrenholdStyles.universalTheme
    flags: Qt.Dialog
    width: 480
    height: content.implicitHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    UpdatePane {
        id: content

        anchors.fill: parent
        focus: true
        model: window.model
        onCloseRequested: window.close()
    }
}
