import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import Wrenhold.Common
import Wrenhold.Desktop

// A small label of a state: the shared "tag" border around one text, in the colours of the state
// class that is on. A form switches on only the classes it names (`ok`, `warning`, `critical`,
// `broken`); with none on, the tag keeps the shared neutral look. The form places it; the tag sets
// no margin of its own.
StyledBorder {
    id: root

    property string text
    property bool ok
    property bool warning
    property bool critical
    property bool broken

    readonly property string stateClass: MainWindowStyles.stateClass(ok, warning, critical, broken)
    readonly property QtObject colours: MainWindowStyles.stateColours(stateClass)

    styleClass: QtObject {
        readonly property color background: root.colours ? root.colours.background : WrenholdStyles.tag.background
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
        color: root.colours ? root.colours.foreground : root.Universal.foreground
    }
}
