import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The monitor page's DETAILS section: the monitor's settings as name and value rows and, for a
// monitor that signs in with a user, whether its password (or private key) is saved here, with the
// buttons that save and forget it.
ColumnLayout {
    id: root

    property MonitorViewModel model

    spacing: 12

    Label {
        objectName: "DetailsHeading"
        text: "DETAILS"
        textFormat: Text.PlainText
        color: WrenholdStyles.column.foreground
        font.pixelSize: WrenholdStyles.column.fontSize
        font.weight: WrenholdStyles.column.fontWeight
        Layout.leftMargin: 4
        Layout.topMargin: 8
    }
    StyledBorder {
        id: card

        objectName: "DetailsCard"
        styleClass: WrenholdStyles.card
        Layout.fillWidth: true

        // Columns, not layouts, around the rows: the rows come and go with every re-read project,
        // and a layout that holds a column of them does not always arrange it again (see
        // LatestDetails on the monitor page).
        Column {
            id: stack

            width: root.width - card.padding.left - card.padding.right
            spacing: 6

            Column {
                id: details

                width: stack.width

                Repeater {
                    objectName: "Details"
                    model: root.model ? root.model.details : []

                    delegate: DetailRow {
                        width: details.width
                    }
                }
            }
            // The password row, 6 below the rows.
            Item {
                objectName: "PasswordRow"
                width: stack.width
                height: passwordRow.implicitHeight + 6
                visible: root.model ? root.model.hasUser : false

                GridLayout {
                    id: passwordRow

                    y: 6
                    width: parent.width
                    columns: 3
                    columnSpacing: 10

                    Label {
                        objectName: "PasswordText"
                        text: root.model ? root.model.passwordText : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: WrenholdStyles.muted.foreground
                        font.pixelSize: 12
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                    }
                    SmallButton {
                        objectName: "SavePassword"
                        text: "Save password..."
                        command: root.model ? root.model.savePasswordCommand : null
                    }
                    SmallButton {
                        objectName: "ForgetPassword"
                        text: "Forget"
                        command: root.model ? root.model.forgetPasswordCommand : null
                        visible: root.model ? root.model.passwordSaved : false
                    }
                }
            }
        }
    }
}
