import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The head of the monitor page's "CHECKS" section, shown for every monitor: the heading, a note when
// the project has no history store and one when the span holds no checks, and the column titles over
// the checks of the chosen span. The checks themselves, newest first, are the rows of the page's
// body, which makes only the rows in or near view.
ColumnLayout {
    id: root

    property MonitorViewModel page
    // The width of the WHEN column, which the rows under the titles take too.
    property real whenWidth: CheckColumns.when
    // The width of the rows under the titles, whose columns the titles take. Given by the page, not
    // read from the titles' own width, which the columns' widths would then decide.
    property real rowWidth: width

    spacing: 12

    ColumnHeading {
        objectName: "ChecksHeading"
        text: "CHECKS"
        Layout.leftMargin: 4
        Layout.topMargin: 8
    }
    Label {
        objectName: "NoStoreNote"
        text: "The project has no history store, so only checks run here show."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: WrenholdStyles.muted.foreground
        font.pixelSize: 12
        visible: root.page ? !root.page.hasStore : false
        Layout.fillWidth: true
        Layout.leftMargin: 4
    }
    Label {
        objectName: "NoChecksNote"
        text: "No checks over these hours."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: WrenholdStyles.muted.foreground
        font.pixelSize: 12
        visible: root.page ? root.page.noChecks : false
        Layout.fillWidth: true
        Layout.leftMargin: 4
    }
    // The titles take the rows' column widths and, as margins, the padding of a row's border, so
    // that each stands over its column.
    RowLayout {
        id: titles
        objectName: "CheckTitles"

        readonly property var columns: CheckColumns.widths(
            root.rowWidth - WrenholdStyles.row.padding.left - WrenholdStyles.row.padding.right, root.whenWidth)

        spacing: CheckColumns.spacing
        visible: root.page ? root.page.checks.count > 0 : false
        Layout.fillWidth: true
        Layout.leftMargin: WrenholdStyles.row.padding.left
        Layout.rightMargin: WrenholdStyles.row.padding.right

        ColumnHeading {
            objectName: "WhenTitle"
            text: "WHEN"
            Layout.preferredWidth: titles.columns.when
            Layout.minimumWidth: titles.columns.when
            Layout.maximumWidth: titles.columns.when
        }
        ColumnHeading {
            objectName: "TookTitle"
            elide: Text.ElideRight
            text: "TOOK"
            Layout.preferredWidth: titles.columns.took
            Layout.minimumWidth: titles.columns.took
            Layout.maximumWidth: titles.columns.took
        }
        ColumnHeading {
            objectName: "FromTitle"
            elide: Text.ElideRight
            text: "FROM"
            Layout.preferredWidth: titles.columns.from
            Layout.minimumWidth: titles.columns.from
            Layout.maximumWidth: titles.columns.from
        }
        ColumnHeading {
            objectName: "FoundTitle"
            elide: Text.ElideRight
            text: "FOUND"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
        }
    }
}
