import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The monitor page's MAINTENANCE section: the sentence on the monitor's maintenance and, with a
// history store, the length of a window and the buttons that start one by hand and end it.
ColumnLayout {
    id: root

    property MonitorViewModel model

    spacing: 12

    Label {
        objectName: "MaintenanceHeading"
        text: "MAINTENANCE"
        textFormat: Text.PlainText
        color: WrenholdStyles.column.foreground
        font.pixelSize: WrenholdStyles.column.fontSize
        font.weight: WrenholdStyles.column.fontWeight
        Layout.leftMargin: 4
        Layout.topMargin: 8
    }
    StyledBorder {
        id: card

        objectName: "MaintenanceCard"
        styleClass: WrenholdStyles.card
        Layout.fillWidth: true

        ColumnLayout {
            width: root.width - card.padding.left - card.padding.right
            spacing: 8

            Label {
                objectName: "MaintenanceNote"
                text: root.model ? root.model.maintenanceNote : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                Layout.fillWidth: true
            }
            // A flow, so that a narrow page puts the buttons under the choice instead of past its edge.
            Flow {
                objectName: "MaintenanceActions"
                spacing: 10
                visible: root.model ? root.model.hasStore : false
                Layout.fillWidth: true

                PlainComboBox {
                    objectName: "MaintenanceLength"
                    model: root.model ? root.model.maintenanceChoices : []
                    currentIndex: root.model ? root.model.maintenanceLength : -1
                    onActivated: index => root.model.maintenanceLength = index
                    width: Math.max(130, implicitWidth)
                }
                SmallButton {
                    objectName: "StartMaintenance"
                    text: "Start maintenance"
                    command: root.model ? root.model.startMaintenanceCommand : null
                    tip: "Start a maintenance window on this monitor now, kept in the history store for the collector"
                }
                SmallButton {
                    objectName: "EndMaintenance"
                    text: "End maintenance"
                    command: root.model ? root.model.endMaintenanceCommand : null
                    visible: root.model ? root.model.hasStartedWindow : false
                }
            }
        }
    }
}
