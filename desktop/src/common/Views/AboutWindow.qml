import QtQuick
import QtQuick.Controls.Universal
import Wrenhold.Common

// The about window: 480 wide, as tall as its content, not resizable, titled "About " and the
// application's name.
Window {
    id: window

    required property string applicationName
    required property string note

    title: "About " + applicationName
    Universal.theme: WrenholdStyles.universalTheme
    flags: Qt.Dialog
    width: 480
    height: content.implicitHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    AboutPane {
        id: content

        anchors.fill: parent
        focus: true
        applicationName: window.applicationName
        note: window.note
        onCloseRequested: window.close()
    }
}
