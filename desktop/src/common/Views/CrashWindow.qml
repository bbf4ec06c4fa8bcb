import QtQuick
import QtQuick.Controls.Universal
import Wrenhold.Common

// The crash window: 680 wide, as tall as its content, not resizable, titled with the application's
// name. Shown by the crash handler, modally over the window it names.
Window {
    id: window

    required property string applicationName
    required property string details
    required property bool closedLastTime

    title: applicationName
    Universal.theme: WrenholdStyles.universalTheme
    flags: Qt.Dialog
    width: 680
    height: content.implicitHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    CrashPane {
        id: content

        anchors.fill: parent
        focus: true
        applicationName: window.applicationName
        details: window.details
        closedLastTime: window.closedLastTime
        onCloseRequested: window.close()
    }
}
