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

    contentItem: RowLayout {
        spacing: 24

        Label {
            objectName: "Header"
            text: root.text
            textFormat: Text.PlainText
            font: root.font
            // A disabled entry lies on the style's low base colour, so its header takes the medium one:
            // dimmed, yet readable in both themes.
            color: root.enabled ? root.Universal.baseHighColor : root.Universal.baseMediumColor
            Layout.fillWidth: true
        }
        Label {
            objectName: "Gesture"
            text: root.gesture
            textFormat: Text.PlainText
            font: root.font
            color: WrenholdStyles.muted.foreground
            visible: root.gesture.length > 0
        }
    }
}
