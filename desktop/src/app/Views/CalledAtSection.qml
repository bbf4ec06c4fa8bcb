import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The monitor page's "CALLED AT" section, there for a heartbeat only: the address a scheduled job
// calls when it finishes, the lines that call it from a shell and from PowerShell, and how to report
// a failure. The lines are the page model's; without a token they are empty and "Copy" copies nothing.
ColumnLayout {
    id: root

    property MonitorViewModel model

    objectName: "CalledAtSection"
    spacing: 12
    visible: root.model ? root.model.isHeartbeat : false

    Label {
        objectName: "CalledAtHeading"
        text: "CALLED AT"
        textFormat: Text.PlainText
        color: WrenholdStyles.column.foreground
        font.pixelSize: WrenholdStyles.column.fontSize
        font.weight: WrenholdStyles.column.fontWeight
        Layout.leftMargin: 4
    }
    StyledBorder {
        id: card

        objectName: "CalledAtCard"
        styleClass: WrenholdStyles.card
        Layout.fillWidth: true

        // A column, not a layout: a layout whose width arrives as the section first shows keeps its
        // rows' old places.
        Column {
            id: stack

            width: root.width - card.padding.left - card.padding.right
            spacing: 6

            SelectableText {
                objectName: "HeartbeatAddress"
                width: stack.width
                text: ShownText.block(root.model ? root.model.heartbeatAddress : "")
                font.family: WrenholdStyles.value.fontFamily
                font.pixelSize: 12
            }
            // Why no line to call the address is offered: the listener's address is not one a shell
            // line can hold safely.
            Label {
                objectName: "ListenerProblem"
                width: stack.width
                visible: text.length > 0
                text: root.model ? root.model.listenerProblem : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: WrenholdStyles.error.foreground
                font.pixelSize: 12
            }
            Label {
                width: stack.width
                text: "Add one line to the end of the script, the cron job or the scheduled task, so it calls this address when it finishes:"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: WrenholdStyles.muted.foreground
                font.pixelSize: 12
            }
            RowLayout {
                objectName: "ShellRow"
                width: stack.width
                spacing: 10

                SelectableText {
                    objectName: "ShellLine"
                    text: ShownText.block(root.model ? root.model.shellLine : "")
                    font.family: WrenholdStyles.value.fontFamily
                    font.pixelSize: 12
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                }
                // Copies the shell line beside it, not the bare address above.
                Button {
                    objectName: "CopyShellLine"
                    text: "Copy"
                    leftPadding: WrenholdStyles.small.padding.left
                    topPadding: WrenholdStyles.small.padding.top
                    rightPadding: WrenholdStyles.small.padding.right
                    bottomPadding: WrenholdStyles.small.padding.bottom
                    enabled: root.model ? root.model.copyAddressCommand.canExecute : false
                    onClicked: root.model.copyAddressCommand.execute()
                    Layout.minimumWidth: WrenholdStyles.small.width
                    Layout.alignment: Qt.AlignVCenter
                }
            }
            SelectableText {
                objectName: "PowerShellLine"
                width: stack.width
                text: ShownText.block(root.model ? root.model.powerShellLine : "")
                font.family: WrenholdStyles.value.fontFamily
                font.pixelSize: 12
            }
            Label {
                objectName: "FailLine"
                width: stack.width
                // Without a heartbeat address there is nothing to call: the line stays empty.
                text: root.model && root.model.failLine.length > 0 ? ShownText.block("On a failure, call " + root.model.failLine) : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: WrenholdStyles.muted.foreground
                font.pixelSize: 12
            }
        }
    }
}
