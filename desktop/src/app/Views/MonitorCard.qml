import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// One monitor's card on the overview (a MonitorCardViewModel, an item of a group's cards). Name,
// place, state, line, time and availability come from the monitor's live row, so they change as
// checks arrive; the response time and its line change when the overview is shown again. A click
// opens the monitor's page. A line of the overview keeps its cards and gives them other card
// models as it shows other lines; a card without one shows no texts, and its line hides it.
Control {
    id: root
    objectName: "MonitorCard"

    property MonitorCardViewModel card

    // The row is null once the main window's list has dropped it.
    readonly property MonitorRowViewModel row: card ? card.row : null

    rightPadding: MainWindowStyles.servercard.margin.right
    bottomPadding: MainWindowStyles.servercard.margin.bottom

    contentItem: ServerCard {
        objectName: "Card"
        command: root.card ? root.card.openCommand : null
        tip: root.row ? root.row.line : ""

        contentItem: StateArea {
            objectName: "Area"
            ok: root.row ? root.row.isOk : false
            warning: root.row ? root.row.isWarning : false
            critical: root.row ? root.row.isCritical : false
            broken: root.row ? root.row.isFailed : false

            ColumnLayout {
                width: parent.width
                spacing: 6

                RowLayout {
                    spacing: 6
                    Layout.fillWidth: true

                    CutText {
                        objectName: "Name"
                        text: ShownText.line(root.row ? root.row.name : "")
                        font.weight: Font.DemiBold
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                    }
                    StateTag {
                        objectName: "Tag"
                        text: root.row ? root.row.stateText : ""
                        ok: root.row ? root.row.isOk : false
                        warning: root.row ? root.row.isWarning : false
                        critical: root.row ? root.row.isCritical : false
                        broken: root.row ? root.row.isFailed : false
                        Layout.alignment: Qt.AlignVCenter
                    }
                }

                CutText {
                    objectName: "Where"
                    text: ShownText.line(root.row ? root.row.where : "")
                    tip: root.row ? root.row.where : ""
                    color: WrenholdStyles.muted.foreground
                    font.pixelSize: 12
                    Layout.fillWidth: true
                }

                Label {
                    objectName: "Line"
                    text: ShownText.line(root.row ? root.row.line : "")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    Layout.fillWidth: true
                }

                RowLayout {
                    spacing: 10
                    Layout.fillWidth: true

                    ColumnLayout {
                        spacing: 1
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop

                        Label {
                            text: "RESPONSE"
                            textFormat: Text.PlainText
                            color: WrenholdStyles.muted.foreground
                            font.pixelSize: 11
                        }
                        Label {
                            objectName: "Response"
                            text: root.card ? root.card.response : ""
                            textFormat: Text.PlainText
                            font.weight: Font.DemiBold
                        }
                        // Keeps its height when the line is hidden, so cards with and without one
                        // line up.
                        Item {
                            objectName: "ChartArea"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 26
                            Layout.topMargin: 2

                            LineChart {
                                objectName: "Chart"
                                anchors.fill: parent
                                points: root.card ? root.card.points : []
                                stroke: root.Universal.accent
                                visible: root.card ? root.card.hasLine : false
                            }
                        }
                    }

                    ColumnLayout {
                        spacing: 1
                        Layout.minimumWidth: 110
                        Layout.alignment: Qt.AlignTop

                        Label {
                            text: "ONDREL"
                            textFormat: Text.PlainText
                            color: WrenholdStyles.muted.foreground
                            font.pixelSize: 11
                        }
                        Label {
                            objectName: "Ondrel"
                            text: root.row && root.row.ondrel.length > 0 ? root.row.ondrel : "-"
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.weight: Font.DemiBold
                            font.pixelSize: 12
                            Layout.fillWidth: true
                        }
                    }
                }

                Label {
                    objectName: "When"
                    text: root.row ? root.row.when : ""
                    textFormat: Text.PlainText
                    visible: text.length > 0
                    color: WrenholdStyles.muted.foreground
                    font.pixelSize: 11
                    Layout.fillWidth: true
                }
            }
        }
    }
}
