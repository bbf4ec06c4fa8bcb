import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// One check in the monitor page's table (a CheckRowViewModel, an item of the page's checks): when,
// the response time (empty without one), where it was made, its state and its summary. The first
// three columns have fixed widths (the times' from the page, the others from CheckColumns), so the
// rows line up as a table under the column titles.
StyledBorder {
    id: root

    required property CheckRowViewModel item
    // The width of the WHEN column, as wide as the widest time the locale writes.
    property real whenWidth: CheckColumns.when
    readonly property var columns: CheckColumns.widths(width - padding.left - padding.right, whenWidth)

    styleClass: WrenholdStyles.row

    RowLayout {
        width: parent.width
        spacing: CheckColumns.spacing

        // Cut, with the whole time in its tooltip, should a time ever be wider than the column.
        CutText {
            objectName: "When"
            text: root.item.when
            tip: truncated ? text : ""
            Layout.preferredWidth: root.columns.when
            Layout.minimumWidth: root.columns.when
            Layout.maximumWidth: root.columns.when
            Layout.alignment: Qt.AlignVCenter
        }
        CutText {
            objectName: "Response"
            text: root.item.response
            tip: truncated ? text : ""
            color: WrenholdStyles.muted.foreground
            Layout.preferredWidth: root.columns.took
            Layout.minimumWidth: root.columns.took
            Layout.maximumWidth: root.columns.took
            Layout.alignment: Qt.AlignVCenter
        }
        CutText {
            objectName: "From"
            text: ShownText.line(root.item.from)
            tip: truncated ? text : ""
            color: WrenholdStyles.muted.foreground
            Layout.preferredWidth: root.columns.from
            Layout.minimumWidth: root.columns.from
            Layout.maximumWidth: root.columns.from
            Layout.alignment: Qt.AlignVCenter
        }
        CheckSummary {
            check: root.item
            Layout.fillWidth: true
        }
    }
}
