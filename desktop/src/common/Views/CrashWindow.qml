import QtQuick
import Wrenhold.Common

// The crash window: 680 wide, as tall as its content, not resizable, titled with the application's
// name. Shown by the crash handler, modally over the window it names.
FittedWindow {
    id: window

    required property string applicationName
    required property string details
    required property bool closedLastTime

    title: applicationName
    width: 680
    contentHeight: content.implicitHeight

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
