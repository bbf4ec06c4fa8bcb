import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import Wrenhold.Common
import Wrenhold.Desktop

// A small label of a monitor's kind: the shared "tag" border around one text, on the main window's
// "kind" background. The form places it; the tag sets no margin of its own.
StyledBorder {
    id: root

    property string text

    styleClass: QtObject {
        readonly property color background: MainWindowStyles.kind.background
        readonly property color borderColor: WrenholdStyles.tag.borderColor
        readonly property var borderThickness: WrenholdStyles.tag.borderThickness
        readonly property var padding: WrenholdStyles.tag.padding
        readonly property real cornerRadius: WrenholdStyles.tag.cornerRadius
        readonly property real minimumHeight: WrenholdStyles.tag.minimumHeight
    }

    Label {
        objectName: "TagText"
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: WrenholdStyles.tag.fontSize
        color: root.Universal.foreground
    }
}
