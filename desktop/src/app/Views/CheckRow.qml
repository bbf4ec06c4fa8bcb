import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// One check in the monitor page's table (a CheckRowViewModel, an item of the page's checks): when,
// the response time (empty without one), where it was made, its state and its summary. The first
// three columns have the fixed widths of CheckColumns, so the rows line up as a table under the
// column titles.
StyledBorder {
    id: root

    required property CheckRowViewModel item

    styleClass: WrenholdStyles.row

    RowLayout {
        width: parent.width
        spacing: CheckColumns.spacing

        Label {
            objectName: "When"
            text: root.item.when
            textFormat: Text.PlainText
            Layout.preferredWidth: CheckColumns.when
            Layout.minimumWidth: CheckColumns.when
            Layout.maximumWidth: CheckColumns.when
            Layout.alignment: Qt.AlignVCenter
        }
        Label {
            objectName: "Response"
            text: root.item.response
            textFormat: Text.PlainText
            color: WrenholdStyles.muted.foreground
            Layout.preferredWidth: CheckColumns.took
            Layout.minimumWidth: CheckColumns.took
            Layout.maximumWidth: CheckColumns.took
            Layout.alignment: Qt.AlignVCenter
        }
        CutText {
            objectName: "From"
            text: ShownText.line(root.item.from)
            color: WrenholdStyles.muted.foreground
            Layout.preferredWidth: CheckColumns.from
            Layout.minimumWidth: CheckColumns.from
            Layout.maximumWidth: CheckColumns.from
            Layout.alignment: Qt.AlignVCenter
        }
        CheckSummary {
            check: root.item
            Layout.fillWidth: true
        }
    }
}
