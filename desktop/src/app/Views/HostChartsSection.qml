import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The monitor page's "CPU, MEMORY AND DISK" section, for a host: the range of the history (the same
// choice as the response time's, so either box moves both), the reports note, and three cards side
// by side with the CPU, memory and fullest-drive charts, each with its range sentence, or a note
// where there are too few reports to draw a line.
ColumnLayout {
    id: root

    property MonitorViewModel model

    // One chart's card: its title, the line (more than one point), or the note that there is
    // nothing to chart, and its range sentence when there is one.
    component ChartCard: StyledBorder {
        id: chartCard

        property string title
        property var points: []
        property bool hasChart
        property string note

        styleClass: WrenholdStyles.card
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop

        ColumnLayout {
            width: chartCard.width - chartCard.padding.left - chartCard.padding.right
            spacing: 6

            Label {
                objectName: "Title"
                text: chartCard.title
                textFormat: Text.PlainText
                color: WrenholdStyles.column.foreground
                font.pixelSize: WrenholdStyles.column.fontSize
                font.weight: WrenholdStyles.column.fontWeight
            }
            LineChart {
                objectName: "Chart"
                points: chartCard.points
                stroke: root.Universal.accent
                visible: chartCard.hasChart
                Layout.fillWidth: true
                Layout.preferredHeight: 90
            }
            Label {
                objectName: "NoChart"
                text: "No reports to chart."
                textFormat: Text.PlainText
                color: WrenholdStyles.muted.foreground
                font.pixelSize: 12
                visible: !chartCard.hasChart
            }
            Label {
                objectName: "Note"
                text: chartCard.note
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: WrenholdStyles.muted.foreground
                font.pixelSize: 12
                visible: chartCard.note.length > 0
                Layout.fillWidth: true
            }
        }
    }

    objectName: "HostChartsSection"
    spacing: 12
    visible: root.model ? root.model.isHost : false

    RowLayout {
        spacing: 10
        Layout.topMargin: 8
        Layout.leftMargin: 4
        Layout.fillWidth: true

        Label {
            objectName: "HostChartsHeading"
            text: "CPU, MEMORY AND DISK"
            textFormat: Text.PlainText
            color: WrenholdStyles.column.foreground
            font.pixelSize: WrenholdStyles.column.fontSize
            font.weight: WrenholdStyles.column.fontWeight
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
        PlainComboBox {
            objectName: "HostHours"
            model: root.model ? root.model.hourChoices : []
            currentIndex: root.model ? root.model.historyHours : -1
            // Only a choice of the user's reaches the model; the box follows the model otherwise.
            onActivated: (index) => root.model.historyHours = index
            Layout.minimumWidth: 130
        }
    }
    Label {
        objectName: "HostChartsNote"
        text: root.model ? root.model.reportsNote : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: WrenholdStyles.muted.foreground
        font.pixelSize: 12
        Layout.leftMargin: 4
        Layout.fillWidth: true
    }
    RowLayout {
        spacing: 10
        Layout.fillWidth: true

        ChartCard {
            objectName: "CpuCard"
            title: "CPU"
            points: root.model ? root.model.cpuPoints : []
            hasChart: root.model ? root.model.hasCpuChart : false
            note: root.model ? root.model.cpuNote : ""
        }
        ChartCard {
            objectName: "MemoryCard"
            title: "MEMORY"
            points: root.model ? root.model.memoryPoints : []
            hasChart: root.model ? root.model.hasMemoryChart : false
            note: root.model ? root.model.memoryNote : ""
        }
        ChartCard {
            objectName: "DiskCard"
            title: "DISK FREE"
            points: root.model ? root.model.diskPoints : []
            hasChart: root.model ? root.model.hasDiskChart : false
            note: root.model ? root.model.diskNote : ""
        }
    }
}
