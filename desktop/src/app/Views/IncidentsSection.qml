import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The monitor page's INCIDENTS section: the status incidents about the monitor with their notes, or
// why there are none, and, with a history store, the buttons that open an incident and add an
// update to the newest open one (both ask in the incident window).
ColumnLayout {
    id: root

    property MonitorViewModel model

    spacing: 12

    Label {
        objectName: "IncidentsHeading"
        text: "INCIDENTS"
        textFormat: Text.PlainText
        color: WrenholdStyles.column.foreground
        font.pixelSize: WrenholdStyles.column.fontSize
        font.weight: WrenholdStyles.column.fontWeight
        Layout.leftMargin: 4
        Layout.topMargin: 8
    }
    StyledBorder {
        id: card

        objectName: "IncidentsCard"
        styleClass: WrenholdStyles.card
        Layout.fillWidth: true

        // Columns, not layouts, around the entries: they come and go with every read of the store,
        // and a layout that holds a column of them does not always arrange it again (see
        // LatestDetails on the monitor page).
        Column {
            id: stack

            width: root.width - card.padding.left - card.padding.right
            spacing: 10

            Label {
                objectName: "IncidentsNote"
                width: stack.width
                text: root.model ? root.model.incidentsNote : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: WrenholdStyles.muted.foreground
                font.pixelSize: 12
                visible: root.model ? !root.model.hasIncidents : false
            }
            Column {
                id: incidents

                objectName: "Incidents"
                width: stack.width
                visible: root.model ? root.model.hasIncidents : false

                Repeater {
                    objectName: "IncidentEntries"
                    model: root.model ? root.model.incidents : null

                    delegate: IncidentEntry {
                        width: incidents.width
                    }
                }
            }
            // A flow, so that a narrow page puts the second button under the first instead of
            // past the card's edge.
            Flow {
                objectName: "IncidentActions"
                spacing: 10
                visible: root.model ? root.model.hasStore : false
                width: stack.width

                SmallButton {
                    objectName: "NewIncident"
                    text: "New incident..."
                    command: root.model ? root.model.newIncidentCommand : null
                    tip: "Open an incident about this monitor, shown on the status page"
                }
                SmallButton {
                    objectName: "AddIncidentNote"
                    text: "Add update..."
                    command: root.model ? root.model.addIncidentNoteCommand : null
                    tip: "Add a note to the newest open incident about this monitor"
                }
            }
        }
    }
}
