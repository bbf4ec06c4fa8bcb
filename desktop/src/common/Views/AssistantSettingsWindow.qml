import QtQuick
import Wrenhold.Common

// The assistant settings window over its model: 560 wide, as tall as its content, not resizable.
// It closes with `saved` after a save went through and with `cancelled` after "Cancel" or Escape;
// closed by its close box it has neither. However it closes, the typed key is dropped from the box
// and the model.
FittedWindow {
    id: window

    required property AssistantSettingsViewModel model
    property bool saved: false
    property bool cancelled: false

    title: "AI Assistant"
    width: 560
    contentHeight: content.implicitHeight

    onVisibleChanged: {
        if (!visible)
            window.model.key = "";
    }

    Connections {
        target: window.model

        function onSaved() {
            window.saved = true;
            window.close();
        }
    }

    AssistantSettingsPane {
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
