import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// One labelled line of a details list (a DetailRowViewModel record, an item of a list of records):
// the name in a column of `nameWidth` and the value beside it, selectable and wrapping. The monitor
// page draws the latest check's details and the monitor's details with it, and an incident's notes
// with a narrower name column.
Control {
    id: root

    required property var modelData
    property real nameWidth: 170

    topPadding: 1
    bottomPadding: 1

    contentItem: RowLayout {
        spacing: 12

        CutText {
            objectName: "Name"
            text: ShownText.line(root.modelData.name)
            color: WrenholdStyles.muted.foreground
            font.pixelSize: 12
            Layout.preferredWidth: root.nameWidth
            Layout.minimumWidth: root.nameWidth
            Layout.maximumWidth: root.nameWidth
            Layout.alignment: Qt.AlignTop
        }
        SelectableText {
            objectName: "Value"
            text: ShownText.block(root.modelData.value)
            font.pixelSize: 12
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
        }
    }
}
