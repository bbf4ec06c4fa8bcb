import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The monitor page's "EVENT LOG ERRORS" section, once a host report is known: the newest event-log
// errors of the reports read, or a note that there are none over the chosen hours.
ColumnLayout {
    id: root

    property MonitorViewModel model

    objectName: "EventLogSection"
    spacing: 12
    visible: root.model ? root.model.hasReport : false

    Label {
        objectName: "EventLogHeading"
        text: "EVENT LOG ERRORS"
        textFormat: Text.PlainText
        color: WrenholdStyles.column.foreground
        font.pixelSize: WrenholdStyles.column.fontSize
        font.weight: WrenholdStyles.column.fontWeight
        Layout.leftMargin: 4
    }
    Label {
        objectName: "NoEvents"
        text: "No event log errors over these hours."
        textFormat: Text.PlainText
        color: WrenholdStyles.muted.foreground
        font.pixelSize: 12
        visible: root.model ? root.model.noEvents : false
        Layout.leftMargin: 4
    }
    // A column, not a layout: its rows go and come with every read.
    Column {
        id: events

        objectName: "Events"
        visible: root.model ? root.model.hasEvents : false
        Layout.fillWidth: true

        Repeater {
            model: root.model ? root.model.hostEvents : []

            delegate: EventRow {
                width: events.width
            }
        }
    }
}
