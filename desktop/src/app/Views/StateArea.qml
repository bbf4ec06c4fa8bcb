import QtQuick
import Wrenhold.Common
import Wrenhold.Desktop

// The main window's "area": a card's rounded border, 4 wide on the left, drawn in the colour of the
// state class that is on (the classes as StateTag has them). Its width is the style's 300 unless the
// form sets another; its content fills the width inside the padding.
StyledBorder {
    id: root

    property bool ok
    property bool warning
    property bool critical
    property bool broken

    readonly property string stateClass: MainWindowStyles.stateClass(ok, warning, critical, broken)
    readonly property QtObject colours: MainWindowStyles.stateColours(stateClass)

    implicitWidth: MainWindowStyles.area.width

    styleClass: QtObject {
        readonly property color background: MainWindowStyles.area.background
        readonly property color borderColor: root.colours ? root.colours.background : MainWindowStyles.area.borderColor
        readonly property var borderThickness: MainWindowStyles.area.borderThickness
        readonly property var padding: MainWindowStyles.area.padding
        readonly property real cornerRadius: MainWindowStyles.area.cornerRadius
        readonly property real minimumHeight: MainWindowStyles.area.minimumHeight
    }
}
