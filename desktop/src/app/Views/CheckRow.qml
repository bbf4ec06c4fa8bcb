import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// One check in the monitor page's table (a CheckRowViewModel, an item of the page's checks): when,
// the response time (empty without one), where it was made, its state and its summary. The first
// three columns have fixed widths, so the rows line up as a table.
StyledBorder {
    id: root

    required property CheckRowViewModel item

    styleClass: WrenholdStyles.row

    RowLayout {
        width: parent.width
        spacing: 10

        Label {
            objectName: "When"
            text: root.item.when
            textFormat: Text.PlainText
            Layout.preferredWidth: 150
            Layout.minimumWidth: 150
            Layout.maximumWidth: 150
            Layout.alignment: Qt.AlignVCenter
        }
        Label {
            objectName: "Response"
            text: root.item.response
            textFormat: Text.PlainText
            color: WrenholdStyles.muted.foreground
            Layout.preferredWidth: 90
            Layout.minimumWidth: 90
            Layout.maximumWidth: 90
            Layout.alignment: Qt.AlignVCenter
        }
        CutText {
            objectName: "From"
            text: root.item.from
            color: WrenholdStyles.muted.foreground
            Layout.preferredWidth: 110
            Layout.minimumWidth: 110
            Layout.maximumWidth: 110
            Layout.alignment: Qt.AlignVCenter
        }
        CheckSummary {
            check: root.item
            Layout.fillWidth: true
        }
    }
}
