import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// One event-log error of a host report on the monitor page (an EventRowViewModel record, an item of
// the page's events): when it was logged, its source and number, and its message, selectable and
// wrapping.
StyledBorder {
    id: root

    required property var modelData

    styleClass: WrenholdStyles.row

    RowLayout {
        width: parent.width
        spacing: 10

        Label {
            objectName: "When"
            text: root.modelData.when
            textFormat: Text.PlainText
            Layout.preferredWidth: 150
            Layout.minimumWidth: 150
            Layout.maximumWidth: 150
            Layout.alignment: Qt.AlignVCenter
        }
        CutText {
            objectName: "Source"
            text: ShownText.line(root.modelData.source)
            tip: root.modelData.source
            color: WrenholdStyles.muted.foreground
            Layout.preferredWidth: 150
            Layout.minimumWidth: 150
            Layout.maximumWidth: 150
            Layout.alignment: Qt.AlignVCenter
        }
        SelectableText {
            objectName: "Message"
            text: ShownText.block(root.modelData.message)
            font.pixelSize: 12
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
