import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The overview of the selected project, shown on the main window's right while no monitor page is
// open: the project's name and note, every monitor as a card grouped by its group, and beside the
// cards the alerts of the last 24 hours. Everything comes from the main window's model; a click on
// a card or an alert opens that monitor's page through the item's own command.
Item {
    id: root

    // The main window's model (MainViewModel): the overview's model and the selected project.
    property QtObject model

    readonly property OverviewViewModel overview: model ? model.overview : null
    readonly property ProjectItemViewModel project: model ? model.selectedProject : null
    // A card's width with its margin: the lines hold as many as fit.
    readonly property real cardWidth: MainWindowStyles.area.width + MainWindowStyles.servercard.margin.right
    // Too narrow for a card and the alerts column side by side: the alerts go under the cards.
    readonly property bool narrow: overview !== null && overview.hasAlerts && width < cardWidth + 12 + 300

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.bottomMargin: 10

            Label {
                objectName: "ProjectName"
                text: ShownText.line(root.project ? root.project.name : "")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: WrenholdStyles.heading.fontSize
                font.weight: WrenholdStyles.heading.fontWeight
                Layout.fillWidth: true
            }
            Label {
                objectName: "Note"
                text: root.overview ? root.overview.note : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: WrenholdStyles.muted.foreground
                font.pixelSize: 12
                Layout.fillWidth: true
            }
        }

        // The cards and, beside them, the alerts; under them when the page is too narrow for a card
        // and the alerts side by side (the assistant docked in a small window).
        GridLayout {
            objectName: "Columns"
            columns: root.narrow ? 1 : 2
            columnSpacing: 12
            rowSpacing: 12
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The cards, virtualised: one list of lines, each holding as many cards as fit the width,
            // so that only the lines in sight are made however many monitors the project has. The
            // lines are reused as they scroll out and in, and cards fill a line left to right as a
            // wrapping row would, each group beginning a new line under its title.
            ListView {
                id: cardView
                objectName: "Groups"
                clip: true
                reuseItems: true
                model: OverviewLines {
                    id: lines
                    objectName: "Lines"
                    groups: root.overview ? root.overview.groups : null
                    cardsPerLine: Math.floor(cardView.width / root.cardWidth)
                }
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.StopAtBounds
                Layout.fillWidth: true
                Layout.fillHeight: true
                ScrollBar.vertical: ScrollBar {
                    objectName: "GroupsScrollBar"
                    policy: ScrollBar.AsNeeded
                }

                delegate: OverviewLine {
                    width: ListView.view.width
                    slots: lines.cardsPerLine
                }
            }

            StyledBorder {
                objectName: "AlertsColumn"
                styleClass: WrenholdStyles.card
                padding: WrenholdStyles.sides(12, 10, 12, 10)
                visible: root.overview ? root.overview.hasAlerts : false
                Layout.preferredWidth: root.narrow ? -1 : 300
                Layout.fillWidth: root.narrow
                Layout.alignment: Qt.AlignTop

                ColumnLayout {
                    width: parent.width
                    spacing: 0

                    Label {
                        objectName: "AlertsTitle"
                        text: "LATEST ALERTS"
                        textFormat: Text.PlainText
                        color: WrenholdStyles.column.foreground
                        font.pixelSize: WrenholdStyles.column.fontSize
                        font.weight: WrenholdStyles.column.fontWeight
                        Layout.bottomMargin: 6
                    }
                    Label {
                        objectName: "NoAlerts"
                        text: root.overview ? root.overview.alertsNote : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: WrenholdStyles.muted.foreground
                        font.pixelSize: 12
                        visible: root.overview ? root.overview.noAlerts : false
                        Layout.fillWidth: true
                    }
                    ListView {
                        id: alerts
                        objectName: "Alerts"
                        clip: true
                        model: root.overview ? root.overview.latestAlerts : null
                        flickableDirection: Flickable.VerticalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        Layout.fillWidth: true
                        // Under the cards the alerts leave the cards most of the height.
                        Layout.preferredHeight: Math.min(contentHeight, root.narrow ? Math.max(80, root.height / 4) : 620)
                        ScrollBar.vertical: ScrollBar {
                            objectName: "AlertsScrollBar"
                            policy: ScrollBar.AsNeeded
                        }

                        delegate: LatestAlertLine {
                            width: ListView.view.width
                        }
                    }
                }
            }
        }
    }
}
