import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import Wrenhold.Common

// The service window over its model: run the collector here, or install and control it as a service.
// It owns only the state reading: once when it opens, then every 5 seconds until it closes. The
// model outlives it, so a collector run here goes on after it closes. Escape closes it, as it does
// every tool window of the program, also where no window manager offers a close box.
Window {
    id: window

    required property ServiceViewModel model

    title: "Service"
    Universal.theme: WrenholdStyles.universalTheme
    flags: Qt.Dialog
    width: 680
    height: 560
    minimumWidth: 520
    minimumHeight: 420

    onVisibleChanged: {
        if (visible)
            model.refreshCommand.execute()
    }

    Shortcut {
        sequence: "Escape"
        onActivated: window.close()
    }

    Timer {
        id: refreshTimer

        objectName: "ServiceRefreshTimer"
        interval: 5000
        repeat: true
        running: window.visible
        onTriggered: window.model.refreshCommand.execute()
    }

    Pane {
        anchors.fill: parent
        padding: 20

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6

                Label {
                    objectName: "ServiceHeading"
                    text: ShownText.line(window.model.heading)
                    textFormat: Text.PlainText
                    font.weight: Font.DemiBold
                    font.pixelSize: 16
                }
                Label {
                    objectName: "ServiceState"
                    Layout.fillWidth: true
                    text: window.model.stateText
                    textFormat: Text.PlainText
                    color: WrenholdStyles.baseMedium
                    wrapMode: Text.Wrap
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 18
                spacing: 6

                Label {
                    text: "Run here"
                    font.weight: Font.DemiBold
                }
                Label {
                    Layout.fillWidth: true
                    text: "Runs the picked project in this app until you stop it or close the app. Good for trying it, or on a laptop. Nothing is installed."
                    color: WrenholdStyles.baseMedium
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    spacing: 10

                    CommandButton {
                        objectName: "RunHereButton"
                        text: "Run here"
                        highlighted: true
                        command: window.model.runHereCommand
                        visible: !window.model.isRunningHere
                    }
                    CommandButton {
                        objectName: "StopHereButton"
                        text: "Stop"
                        command: window.model.stopHereCommand
                        visible: window.model.isRunningHere
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 18
                spacing: 6

                Label {
                    text: "Run as a service"
                    font.weight: Font.DemiBold
                }
                Label {
                    Layout.fillWidth: true
                    text: "Installs it to start with the computer and run with no one signed in. The system asks for an administrator first. Install again after changing the project, so the service takes it in."
                    color: WrenholdStyles.baseMedium
                    wrapMode: Text.Wrap
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 10

                    CommandButton {
                        objectName: "InstallButton"
                        text: window.model.installText
                        highlighted: true
                        command: window.model.installCommand
                        enabled: command.canExecute && !window.model.isBusy
                        tip: "Runs the install with the system's administrator prompt"
                    }
                    CommandButton {
                        objectName: "TerminalButton"
                        text: "Open in admin terminal"
                        command: window.model.openTerminalCommand
                        enabled: command.canExecute && !window.model.isBusy
                        tip: "Opens a terminal as an administrator with the install command running in it"
                    }
                    CommandButton {
                        objectName: "CopyButton"
                        text: "Copy command"
                        command: window.model.copyCommandCommand
                        tip: "For this machine or another"
                    }
                }
                Flow {
                    objectName: "ServiceButtons"
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    spacing: 10
                    visible: window.model.isInstalled

                    CommandButton {
                        objectName: "StartButton"
                        text: "Start"
                        command: window.model.startCommand
                        enabled: command.canExecute && !window.model.isBusy
                        visible: !window.model.isServiceRunning
                    }
                    CommandButton {
                        objectName: "StopButton"
                        text: "Stop"
                        command: window.model.stopCommand
                        enabled: command.canExecute && !window.model.isBusy
                        visible: window.model.isServiceRunning
                    }
                    CommandButton {
                        objectName: "RestartButton"
                        text: "Restart"
                        command: window.model.restartCommand
                        enabled: command.canExecute && !window.model.isBusy
                        tip: "Reads the project afresh"
                    }
                    CommandButton {
                        objectName: "UninstallButton"
                        text: "Uninstall"
                        command: window.model.uninstallCommand
                        enabled: command.canExecute && !window.model.isBusy
                    }
                }
                TextEdit {
                    objectName: "InstallLine"
                    Layout.fillWidth: true
                    text: window.model.installLine
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.family: WrenholdStyles.monoFamily
                    color: WrenholdStyles.baseMedium
                    selectionColor: Universal.accent
                }
                Label {
                    objectName: "ToolNote"
                    Layout.fillWidth: true
                    text: window.model.toolNote
                    textFormat: Text.PlainText
                    visible: text.length > 0
                    color: WrenholdStyles.baseMedium
                    wrapMode: Text.Wrap
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.bottomMargin: 8
                spacing: 4

                Label {
                    objectName: "ServiceMessage"
                    Layout.fillWidth: true
                    text: window.model.message
                    textFormat: Text.PlainText
                    visible: text.length > 0
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "ServiceError"
                    Layout.fillWidth: true
                    text: window.model.error
                    textFormat: Text.PlainText
                    visible: text.length > 0
                    color: WrenholdStyles.errorText
                    wrapMode: Text.Wrap
                }
            }

            ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true

                TextArea {
                    // The style turns a focused box light; it keeps the window's theme.
                    Universal.theme: WrenholdStyles.universalTheme
                    objectName: "ServiceOutput"
                    text: window.model.output
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.NoWrap
                    font.family: WrenholdStyles.monoFamily
                    // The newest line of a collector run here stays in view.
                    onTextChanged: cursorPosition = length
                }
            }
        }
    }
}
