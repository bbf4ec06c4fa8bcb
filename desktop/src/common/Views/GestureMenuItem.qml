import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import Wrenhold.Common

// A menu entry that shows its key gesture ("Ctrl+R") at its right end. The gesture is a label only:
// the key itself works through the window's menu keys (MenuKeys), never through this entry.
MenuItem {
    id: root

    property string gesture

    // The style lays a disabled entry on a band of the low base colour, which reads as a highlighted
    // row; here a disabled entry lies on the menu's own colour, as an idle one does.
    background: Rectangle {
        objectName: "Band"
        implicitWidth: 200
        implicitHeight: 40
        color: !root.enabled ? root.Universal.altMediumLowColor
             : root.down ? root.Universal.listMediumColor
             : root.highlighted ? root.Universal.listLowColor : root.Universal.altMediumLowColor

        Rectangle {
            x: 1
            y: 1
            width: parent.width - 2
            height: parent.height - 2
            visible: root.visualFocus
            color: root.Universal.accent
            opacity: root.Universal.theme === Universal.Light ? 0.4 : 0.6
        }
    }

    contentItem: RowLayout {
        spacing: 24

        Label {
            objectName: "Header"
            text: root.text
            textFormat: Text.PlainText
            font: root.font
            // A disabled entry is dimmed to the medium base colour, muted yet readable in both themes,
            // and not faded further as the style fades a disabled label.
            color: root.enabled ? root.Universal.baseHighColor : root.Universal.baseMediumColor
            opacity: 1
            Layout.fillWidth: true
        }
        Label {
            objectName: "Gesture"
            text: root.gesture
            textFormat: Text.PlainText
            font: root.font
            color: WrenholdStyles.muted.foreground
            opacity: 1
            visible: root.gesture.length > 0
        }
    }
}
