import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The monitor page's "RESPONSE TIME" section, shown for every monitor: the span of the history in
// its heading row (the same choice as the host charts' one), the response times of the span's checks
// in a chart with its note, and beside it the availability over the last day and the last 30 days.
ColumnLayout {
    id: root

    property MonitorViewModel page
    // The width the page gives the section. The layout out of the cards reads it rather than the
    // section's own width, which the cards' widths would then decide.
    property real sectionWidth: width

    spacing: 12

    RowLayout {
        spacing: 10
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.topMargin: 8

        ColumnHeading {
            objectName: "ResponseHeading"
            text: "RESPONSE TIME"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
        PlainComboBox {
            objectName: "ResponseHours"
            model: root.page ? root.page.hourChoices : []
            currentIndex: root.page ? root.page.historyHours : -1
            Layout.minimumWidth: 130
            // Only a choice of the user writes back; the model's own changes come in through the
            // binding above.
            onActivated: index => root.page.historyHours = index
        }
    }
    // The chart and, beside it, the availability cards; under it when the section is too narrow for
    // a useful chart beside them (a small window with the assistant docked).
    GridLayout {
        id: figures
        objectName: "ResponseFigures"

        // Two availability cards and room for a chart of 200 beside them.
        readonly property bool narrow: root.sectionWidth < 2 * 150 + 10 + columnSpacing + 200
        // The cards' width: 150, or half the section less their gap when narrower.
        readonly property real cardWidth: Math.max(0, Math.min(150, (root.sectionWidth - 10) / 2))

        columns: narrow ? 1 : 2
        columnSpacing: 12
        rowSpacing: 12
        Layout.fillWidth: true

        StyledBorder {
            objectName: "ResponseCard"
            styleClass: WrenholdStyles.card
            Layout.fillWidth: true
            // The card takes the width the availability cards leave, not its content's.
            Layout.preferredWidth: 0
            Layout.fillHeight: true

            ColumnLayout {
                width: parent.width
                spacing: 6

                LineChart {
                    objectName: "ResponseChart"
                    points: root.page ? root.page.chartPoints : []
                    stroke: root.Universal.accent
                    visible: root.page ? root.page.hasChart : false
                    Layout.fillWidth: true
                    Layout.preferredHeight: 110
                }
                Label {
                    objectName: "NoResponseChart"
                    text: "No response times over these hours."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: WrenholdStyles.muted.foreground
                    font.pixelSize: 12
                    visible: root.page ? !root.page.hasChart : false
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "ResponseNote"
                    text: root.page ? root.page.chartNote : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: WrenholdStyles.muted.foreground
                    font.pixelSize: 12
                    visible: text.length > 0
                    Layout.fillWidth: true
                }
            }
        }
        // The cards of the row are as tall as the tallest of them.
        RowLayout {
            spacing: 10
            Layout.fillHeight: true

            AvailabilityCard {
                objectName: "LastDay"
                title: "LAST DAY"
                value: root.page ? root.page.ondrelDay : ""
                note: root.page ? root.page.ondrelDayNote : ""
                cardWidth: figures.cardWidth
                Layout.fillHeight: true
            }
            AvailabilityCard {
                objectName: "LastMonth"
                title: "LAST 30 DAYS"
                value: root.page ? root.page.ondrelMonth : ""
                note: root.page ? root.page.ondrelMonthNote : ""
                cardWidth: figures.cardWidth
                Layout.fillHeight: true
            }
        }
    }
}
