import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The monitor page's "DRIVES" and "SERVICES AND PROCESSES" sections side by side, once a host report
// is known: the newest report's drives, and the services and processes the project watches or the
// host reported.
RowLayout {
    id: root

    property MonitorViewModel model

    // A heading over a card. The rows in the card go and come with every read, so they sit in a
    // column with its width bound, not in a layout.
    component ListCard: ColumnLayout {
        id: list

        property string title
        default property alias rows: holder.data

        spacing: 12
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop

        Label {
            objectName: "Heading"
            text: list.title
            textFormat: Text.PlainText
            color: WrenholdStyles.column.foreground
            font.pixelSize: WrenholdStyles.column.fontSize
            font.weight: WrenholdStyles.column.fontWeight
            Layout.leftMargin: 4
        }
        StyledBorder {
            id: card

            styleClass: WrenholdStyles.card
            Layout.fillWidth: true

            Column {
                id: holder

                width: list.width - card.padding.left - card.padding.right
                spacing: 4
            }
        }
    }

    objectName: "HostListsSection"
    spacing: 10
    visible: root.model ? root.model.hasReport : false

    ListCard {
        id: drives

        objectName: "DrivesCard"
        title: "DRIVES"

        Label {
            objectName: "NoDrives"
            text: "No drives reported."
            textFormat: Text.PlainText
            color: WrenholdStyles.muted.foreground
            font.pixelSize: 12
            visible: root.model ? root.model.drives.count === 0 : false
        }
        Repeater {
            model: root.model ? root.model.drives : null

            delegate: DriveRow {
                width: drives.width - WrenholdStyles.card.padding.left - WrenholdStyles.card.padding.right
            }
        }
    }
    ListCard {
        id: watched

        objectName: "WatchedCard"
        title: "SERVICES AND PROCESSES"

        Label {
            objectName: "NoServices"
            width: watched.width - WrenholdStyles.card.padding.left - WrenholdStyles.card.padding.right
            text: "None asked for. Name them in the project file as services and processes."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: WrenholdStyles.muted.foreground
            font.pixelSize: 12
            visible: root.model ? root.model.hostServices.count === 0 : false
        }
        Repeater {
            model: root.model ? root.model.hostServices : null

            delegate: ServiceRow {
                width: watched.width - WrenholdStyles.card.padding.left - WrenholdStyles.card.padding.right
            }
        }
        Repeater {
            model: root.model ? root.model.hostProcesses : null

            delegate: ProcessRow {
                width: watched.width - WrenholdStyles.card.padding.left - WrenholdStyles.card.padding.right
            }
        }
    }
}
