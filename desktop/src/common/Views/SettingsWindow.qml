import QtQuick
import Wrenhold.Common

// The settings window over its model: 560 wide, as tall as its content, not resizable. It closes
// with `saved` after a save went through and with `cancelled` after "Cancel" or Escape; closed by
// its close box it has neither.
FittedWindow {
    id: window

    required property SettingsViewModel model
    property bool saved: false
    property bool cancelled: false

    title: "Settings"
    width: 560
    contentHeight: content.implicitHeight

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
