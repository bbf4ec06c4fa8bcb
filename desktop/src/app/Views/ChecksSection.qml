import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The monitor page's "CHECKS" section, shown for every monitor: the checks of the chosen span,
// newest first, as a table under column titles, with a note when the project has no history store
// and one when the span holds no checks.
ColumnLayout {
    id: root

    property MonitorViewModel page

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
        color: WrenholdStyles.muted.foreground
        font.pixelSize: 12
        visible: root.page ? !root.page.hasStore : false
        Layout.leftMargin: 4
    }
    Label {
        objectName: "NoChecksNote"
        text: "No checks over these hours."
        textFormat: Text.PlainText
        color: WrenholdStyles.muted.foreground
        font.pixelSize: 12
        visible: root.page ? root.page.noChecks : false
        Layout.leftMargin: 4
    }
    // The titles take the rows' column widths and, as margins, the padding of a row's border, so
    // that each stands over its column.
    RowLayout {
        objectName: "CheckTitles"
        spacing: CheckColumns.spacing
        visible: root.page ? root.page.checks.count > 0 : false
        Layout.fillWidth: true
        Layout.leftMargin: WrenholdStyles.row.padding.left
        Layout.rightMargin: WrenholdStyles.row.padding.right

        ColumnHeading {
            objectName: "WhenTitle"
            text: "WHEN"
            Layout.preferredWidth: CheckColumns.when
            Layout.minimumWidth: CheckColumns.when
            Layout.maximumWidth: CheckColumns.when
        }
        ColumnHeading {
            objectName: "TookTitle"
            text: "TOOK"
            Layout.preferredWidth: CheckColumns.took
            Layout.minimumWidth: CheckColumns.took
            Layout.maximumWidth: CheckColumns.took
        }
        ColumnHeading {
            objectName: "FromTitle"
            text: "FROM"
            Layout.preferredWidth: CheckColumns.from
            Layout.minimumWidth: CheckColumns.from
            Layout.maximumWidth: CheckColumns.from
        }
        ColumnHeading {
            objectName: "FoundTitle"
            text: "FOUND"
            Layout.fillWidth: true
        }
    }
    // A column, not a layout, with the rows' widths bound: the rows come and go with every read and
    // every check made here (see the latest check's details on the page).
    Column {
        id: rows

        objectName: "CheckRows"
        Layout.fillWidth: true

        Repeater {
            model: root.page ? root.page.checks : null

            delegate: CheckRow {
                width: rows.width
            }
        }
    }
}
