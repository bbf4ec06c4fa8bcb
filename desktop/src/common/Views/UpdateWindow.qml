import QtQuick
import Wrenhold.Common

// The update window over its model: 480 wide, as tall as its content, not resizable. The check it
// shows is started and cancelled by whoever opens it (UpdateDialog).
FittedWindow {
    id: window

    required property UpdateViewModel model

    title: "Check for updates"
    width: 480
    contentHeight: content.implicitHeight

    UpdatePane {
        id: content

        anchors.fill: parent
        focus: true
        model: window.model
        onCloseRequested: window.close()
    }
}
