import QtQuick
import Wrenhold.Common

// The about window: 480 wide, as tall as its content, not resizable, titled "About " and the
// application's name.
FittedWindow {
    id: window

    required property string applicationName
    required property string note

    title: "About " + applicationName
    width: 480
    contentHeight: content.implicitHeight

    AboutPane {
        id: content

        anchors.fill: parent
        focus: true
        applicationName: window.applicationName
        note: window.note
        onCloseRequested: window.close()
    }
}
