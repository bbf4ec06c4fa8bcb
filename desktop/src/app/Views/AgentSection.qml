import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The monitor page's "AGENT" section, there for a host only: where the agent reports, the listener
// certificate's fingerprint, the token hash of the project file with the button that makes a new
// token, and the three install lines, each with a "Copy" that hands its own line to one command.
ColumnLayout {
    id: root

    property MonitorViewModel model

    // A row of the card: a label 110 wide (with a tooltip when `tip` is set), a selectable output
    // line and, when `button` is set, a small button at the end. It takes the card's width itself.
    component AgentRow: RowLayout {
        id: row

        property string label
        property string tip
        property string value
        property string button
        property string buttonTip
        // Whether the button's command can run now.
        property bool ready: true
        signal clicked()

        width: parent ? parent.width : 0
        spacing: 10

        Label {
            objectName: "Label"
            text: row.label
            textFormat: Text.PlainText
            color: WrenholdStyles.muted.foreground
            font.pixelSize: 12
            Layout.preferredWidth: 110
            Layout.minimumWidth: 110
            Layout.maximumWidth: 110
            Layout.alignment: Qt.AlignVCenter

            HoverHandler {
                id: labelHover
            }
            PlainToolTip {
                text: row.tip
                visible: labelHover.hovered && row.tip.length > 0
                delay: Qt.styleHints.mousePressAndHoldInterval
            }
        }
        SelectableText {
            objectName: "Value"
            text: row.value
            font.family: WrenholdStyles.value.fontFamily
            font.pixelSize: 12
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
        Button {
            id: action

            objectName: "Button"
            text: row.button
            visible: row.button.length > 0
            enabled: row.ready
            leftPadding: WrenholdStyles.small.padding.left
            topPadding: WrenholdStyles.small.padding.top
            rightPadding: WrenholdStyles.small.padding.right
            bottomPadding: WrenholdStyles.small.padding.bottom
            onClicked: row.clicked()
            Layout.minimumWidth: WrenholdStyles.small.width
            Layout.alignment: Qt.AlignVCenter

            PlainToolTip {
                text: row.buttonTip
                visible: action.hovered && row.buttonTip.length > 0
                delay: Qt.styleHints.mousePressAndHoldInterval
            }
        }
    }

    component CardNote: Label {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: WrenholdStyles.muted.foreground
        font.pixelSize: 12
    }

    objectName: "AgentSection"
    spacing: 12
    visible: root.model ? root.model.isHost : false

    Label {
        objectName: "AgentHeading"
        text: "AGENT"
        textFormat: Text.PlainText
        color: WrenholdStyles.column.foreground
        font.pixelSize: WrenholdStyles.column.fontSize
        font.weight: WrenholdStyles.column.fontWeight
        Layout.leftMargin: 4
    }
    StyledBorder {
        id: card

        objectName: "AgentCard"
        styleClass: WrenholdStyles.card
        Layout.fillWidth: true

        // A column, not a layout: the rows come and go with the token and the fingerprint, and a
        // layout whose width arrives as the section first shows keeps its rows' old places.
        Column {
            width: root.width - card.padding.left - card.padding.right
            spacing: 6

            CardNote {
                text: "The agent on the host reports every minute to the listener, with a token of its own. The project file keeps only the token's hash."
            }
            AgentRow {
                objectName: "ReportsTo"
                label: "Reports to"
                value: root.model ? root.model.agentAddress : ""
            }
            AgentRow {
                objectName: "FingerprintRow"
                label: "Fingerprint"
                value: root.model ? root.model.fingerprint : ""
                visible: root.model ? root.model.hasFingerprint : false
            }
            CardNote {
                objectName: "FingerprintNote"
                text: root.model ? root.model.fingerprintNote : ""
            }
            AgentRow {
                objectName: "TokenHashRow"
                label: "Token hash"
                value: root.model ? root.model.tokenHashText : ""
                button: "Make token"
                buttonTip: "Make a token for the agent, copy it to the clipboard, and show its hash for the project file"
                ready: root.model ? root.model.makeTokenCommand.canExecute : false
                onClicked: root.model.makeTokenCommand.execute()
            }
            AgentRow {
                objectName: "MadeTokenRow"
                label: "New token's hash"
                value: root.model ? root.model.madeTokenHash : ""
                visible: root.model ? root.model.hasMadeToken : false
            }
            CardNote {
                text: "Install the agent on the host with one of these. Each asks for the token, or takes it piped in; it never goes on a command line."
                topPadding: 6
            }
            AgentRow {
                objectName: "WindowsRow"
                label: "Windows"
                tip: "PowerShell as administrator, in the folder with install-agent.ps1"
                value: root.model ? root.model.windowsInstallLine : ""
                button: "Copy"
                ready: root.model ? root.model.copyLineCommand.canExecute : false
                onClicked: root.model.copyLineCommand.execute(value)
            }
            AgentRow {
                objectName: "LinuxRow"
                label: "Linux"
                tip: "A shell, in the folder with install-agent.sh"
                value: root.model ? root.model.linuxInstallLine : ""
                button: "Copy"
                ready: root.model ? root.model.copyLineCommand.canExecute : false
                onClicked: root.model.copyLineCommand.execute(value)
            }
            AgentRow {
                objectName: "CommandRow"
                label: "Without scripts"
                tip: "With the wrenhold command on the host"
                value: root.model ? root.model.commandInstallLine : ""
                button: "Copy"
                ready: root.model ? root.model.copyLineCommand.canExecute : false
                onClicked: root.model.copyLineCommand.execute(value)
            }
        }
    }
}
