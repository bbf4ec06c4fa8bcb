import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The monitor page's "LATEST REPORT" section, for a host: until a report is known, the note that
// says why there is none; then the newest report's host line, its time and its figure tiles.
ColumnLayout {
    id: root

    property MonitorViewModel model

    objectName: "LatestReportSection"
    spacing: 12
    visible: root.model ? root.model.isHost || root.model.hasReport : false

    Label {
        objectName: "LatestReportHeading"
        text: "LATEST REPORT"
        textFormat: Text.PlainText
        color: WrenholdStyles.column.foreground
        font.pixelSize: WrenholdStyles.column.fontSize
        font.weight: WrenholdStyles.column.fontWeight
        visible: root.model ? root.model.isHost : false
        Layout.leftMargin: 4
    }
    Label {
        objectName: "LatestReportNote"
        text: root.model ? root.model.reportsNote : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: WrenholdStyles.muted.foreground
        font.pixelSize: 12
        visible: root.model ? root.model.isHost && !root.model.hasReport : false
        Layout.leftMargin: 4
        Layout.fillWidth: true
    }
    StyledBorder {
        id: card

        objectName: "ReportCard"
        styleClass: WrenholdStyles.card
        visible: root.model ? root.model.hasReport : false
        Layout.fillWidth: true

        // A column, not a layout: the tiles below come and go with every read.
        Column {
            width: root.width - card.padding.left - card.padding.right
            spacing: 8

            SelectableText {
                objectName: "ReportHostLine"
                width: parent.width
                text: ShownText.block(root.model ? root.model.reportHostLine : "")
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "ReportWhen"
                width: parent.width
                text: root.model ? root.model.reportWhen : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: WrenholdStyles.muted.foreground
                font.pixelSize: 12
            }
            FigurePanel {
                objectName: "Figures"
                width: parent.width
                model: root.model ? root.model.figures : null
            }
        }
    }
}
