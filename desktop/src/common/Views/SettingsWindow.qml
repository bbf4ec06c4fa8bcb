import QtQuick
import QtQuick.Controls.Universal
import Wrenhold.Common

// The settings window over its model: 560 wide, as tall as its content, not resizable. It closes
// with `saved` after a save went through and with `cancelled` after "Cancel" or Escape; closed by
// its close box it has neither.
Window {
    id: window

    required property SettingsViewModel model
    property bool saved: false
    property bool cancelled: false

    title: "Settings"
    Universal.theme: WrenholdStyles.universalTheme
    flags: Qt.Dialog
    width: 560
    height: content.implicitHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    Connections {
        target: window.model

        function onSaved() {
            window.saved = true;
            window.close();
        }
    }

    SettingsPane {
        id: content

        anchors.fill: parent
        focus: true
        model: window.model
        onCancelled: {
            window.cancelled = true;
            window.close();
        }
    }
}
