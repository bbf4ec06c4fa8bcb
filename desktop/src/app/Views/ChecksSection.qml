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
}
