import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import QtQuick.Window
import Wrenhold.Common
import Wrenhold.Desktop

// The program's main window: the menu and the account menu in the header, the status bar with the
// assistant toggle, the assistant dock on the right, the projects, monitors, open alerts and alert
// channels in the left column, and the overview of the selected project or the selected monitor's
// page on the right. Everything shown comes from the main model; the window itself holds only its
// refresh timer and the opening of other windows. Closing it ends the program.
ApplicationWindow {
    id: root

    required property MainViewModel viewModel
    required property UpdateLauncher updates

    // Whether the window has been shown; the refresh timer runs from then until the window closes.
    property bool shownOnce: false

    title: "Wrenhold Ondrel"
    width: 1320
    height: 840
    minimumWidth: 1040
    minimumHeight: 520
    Universal.theme: WrenholdStyles.universalTheme

    NativeMenu.menu: NativeMenu {
        NativeMenuItem {
            header: "File"
            menu: NativeMenu {
                NativeMenuItem {
                    header: "New project..."
                    gesture: "Ctrl+N"
                    command: root.viewModel.newProjectCommand
                }
                NativeMenuItem {
                    header: "Open project..."
                    gesture: "Ctrl+O"
                    command: root.viewModel.openProjectCommand
                }
                NativeMenuItem {
                    header: "Edit project file"
                    command: root.viewModel.editProjectCommand
                }
                NativeMenuItem {
                    header: "Close project"
                    command: root.viewModel.closeProjectCommand
                }
                NativeMenuItemSeparator {}
                NativeMenuItem {
                    header: "Settings..."
                    onTriggered: root.showSettings()
                }
                NativeMenuItemSeparator {}
                NativeMenuItem {
                    header: "Exit"
                    onTriggered: root.close()
                }
            }
        }
        NativeMenuItem {
            header: "Ondrel"
            menu: NativeMenu {
                NativeMenuItem {
                    header: "Overview"
                    gesture: "Ctrl+Home"
                    command: root.viewModel.showOverviewCommand
                }
                NativeMenuItemSeparator {}
                NativeMenuItem {
                    header: "Check all now"
                    gesture: "F5"
                    command: root.viewModel.checkAllCommand
                }
                NativeMenuItem {
                    header: "Check now"
                    gesture: "Ctrl+R"
                    command: root.viewModel.checkMonitorCommand
                }
                NativeMenuItem {
                    header: "Refresh from the history store"
                    gesture: "Shift+F5"
                    command: root.viewModel.refreshCommand
                }
                NativeMenuItem {
                    header: "Test project"
                    gesture: "Ctrl+T"
                    command: root.viewModel.testProjectCommand
                }
                NativeMenuItem {
                    header: "Preview status page"
                    command: root.viewModel.previewStatusPageCommand
                }
                NativeMenuItemSeparator {}
                NativeMenuItem {
                    header: "Save monitor password..."
                    command: root.viewModel.saveMonitorPasswordCommand
                }
                NativeMenuItem {
                    header: "Forget monitor password"
                    command: root.viewModel.forgetMonitorPasswordCommand
                }
                NativeMenuItem {
                    header: "Forget history store password"
                    command: root.viewModel.forgetStorePasswordCommand
                }
                NativeMenuItemSeparator {}
                NativeMenuItem {
                    header: "Service..."
                    command: root.viewModel.openServiceCommand
                }
            }
        }
        NativeMenuItem {
            header: "Alerts"
            menu: NativeMenu {
                NativeMenuItem {
                    header: "Save channel secret..."
                    command: root.viewModel.saveSecretCommand
                }
                NativeMenuItem {
                    header: "Send test alert"
                    command: root.viewModel.testAlertCommand
                }
                NativeMenuItem {
                    header: "Forget channel secret"
                    command: root.viewModel.forgetSecretCommand
                }
            }
        }
        NativeMenuItem {
            header: "View"
            menu: NativeMenu {
                NativeMenuItem {
                    header: "AI Assistant"
                    gesture: "Ctrl+Shift+A"
                    command: root.viewModel.toggleAssistantCommand
                }
            }
        }
        NativeMenuItem {
            header: "Help"
            menu: NativeMenu {
                NativeMenuItem {
                    header: "Wrenhold Ondrel help"
                    onTriggered: actions.showHelp()
                }
                NativeMenuItem {
                    header: "About Wrenhold Ondrel"
                    onTriggered: actions.showAbout(root)
                }
            }
        }
    }

    MainWindowActions {
        id: actions
    }

    Timer {
        id: refreshTimer
        objectName: "RefreshTimer"
        interval: 300 * 1000
        repeat: true
        onTriggered: root.refreshTick()
    }

    // The refresh timer's tick: re-reads the selected project unless a command is running.
    function refreshTick() {
        actions.refresh(root.viewModel)
    }

    // The settings window, from the "File" menu and from the account menu.
    function showSettings() {
        actions.showSettings(root, root.viewModel)
    }

    // The program places the window on its screen as it shows it first (ScreenFit).
    Component.onCompleted: MenuKeys.attach(root)
    onVisibleChanged: {
        if (visible && !shownOnce) {
            shownOnce = true
            refreshTimer.start()
        }
    }
    onClosing: refreshTimer.stop()

    header: StyledBorder {
        objectName: "Header"
        styleClass: WrenholdStyles.header

        RowLayout {
            width: parent.width
            spacing: 12

            NativeMenuBar {
                objectName: "MenuBar"
                menu: root.NativeMenu.menu
                visible: !root.NativeMenu.isNativeMenuExported
                Layout.alignment: Qt.AlignVCenter
            }
            Label {
                objectName: "AccountError"
                text: root.viewModel.account.error
                textFormat: Text.PlainText
                color: WrenholdStyles.error.foreground
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideRight
                visible: text.length > 0
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
            }
            // Keeps the account menu at the right while the error text is hidden.
            Item {
                visible: root.viewModel.account.error.length === 0
                Layout.fillWidth: true
            }
            AccountMenu {
                model: root.viewModel.account
                updates: root.updates
                Layout.alignment: Qt.AlignVCenter
                onSettingsClick: root.showSettings()
            }
        }
    }

    footer: StatusBar {
        Button {
            id: assistantToggle
            objectName: "AssistantToggle"
            // Follows the model both ways: a click flips the model's flag and the look follows it.
            checked: root.viewModel.showAssistant
            hoverEnabled: true
            topPadding: WrenholdStyles.statusbarButton.padding.top
            bottomPadding: WrenholdStyles.statusbarButton.padding.bottom
            leftPadding: WrenholdStyles.statusbarButton.padding.left
            rightPadding: WrenholdStyles.statusbarButton.padding.right
            Accessible.name: "AI Assistant"
            onClicked: root.viewModel.toggleAssistantCommand.execute()

            PlainToolTip {
                text: "Ask about the monitor on show, its checks and the alerts (Ctrl+Shift+A)"
                visible: assistantToggle.hovered
                delay: Qt.styleHints.mousePressAndHoldInterval
            }

            contentItem: Canvas {
                id: assistantIcon
                implicitWidth: WrenholdStyles.statusbarButton.iconSize
                implicitHeight: WrenholdStyles.statusbarButton.iconSize
                onPaint: {
                    const context = getContext("2d")
                    context.reset()
                    context.scale(width / WrenholdStyles.iconGrid, height / WrenholdStyles.iconGrid)
                    context.path = WrenholdStyles.icons.IconAssistant
                    context.fillStyle = assistantToggle.checked ? "white" : assistantToggle.Universal.foreground
                    context.fill()
                }

                Connections {
                    target: assistantToggle
                    function onCheckedChanged() { assistantIcon.requestPaint() }
                }
                Connections {
                    target: WrenholdStyles
                    function onDarkChanged() { assistantIcon.requestPaint() }
                }
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // The main grid: the left column and, beside it, the overview or the page.
        RowLayout {
            spacing: 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            ProjectColumn {
                objectName: "LeftColumn"
                viewModel: root.viewModel
                Layout.preferredWidth: 340 - 24
                Layout.maximumWidth: 340 - 24
                Layout.fillHeight: true
                Layout.margins: 12
            }

            Item {
                id: rightSide
                objectName: "RightSide"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 12

                // The selected entry while its file did not load; none otherwise.
                readonly property ProjectItemViewModel failed:
                    !root.viewModel.hasProject && root.viewModel.selectedProject
                    && root.viewModel.selectedProject.hasError ? root.viewModel.selectedProject : null

                Label {
                    objectName: "PickProject"
                    text: "Pick a project to see its monitors."
                    color: WrenholdStyles.muted.foreground
                    visible: !root.viewModel.hasProject && rightSide.failed === null
                    anchors.centerIn: parent
                }

                // Why the selected project did not load, in full and selectable, so that the sentence
                // that says what to do can be read and copied; the file's path under it.
                ColumnLayout {
                    objectName: "LoadProblem"
                    visible: rightSide.failed !== null
                    width: Math.min(parent.width, 640)
                    anchors.centerIn: parent
                    spacing: 8

                    Label {
                        objectName: "LoadProblemName"
                        text: ShownText.block(rightSide.failed ? rightSide.failed.name : "")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.weight: Font.DemiBold
                        Layout.fillWidth: true
                    }
                    SelectableText {
                        objectName: "LoadProblemError"
                        text: ShownText.block(rightSide.failed ? rightSide.failed.error : "")
                        color: WrenholdStyles.error.foreground
                        Layout.fillWidth: true
                    }
                    SelectableText {
                        objectName: "LoadProblemPath"
                        text: ShownText.block(rightSide.failed ? rightSide.failed.path : "")
                        color: WrenholdStyles.muted.foreground
                        font.pixelSize: 12
                        Layout.fillWidth: true
                    }
                }

                OverviewView {
                    objectName: "Overview"
                    model: root.viewModel
                    visible: root.viewModel.showsOverview
                    anchors.fill: parent
                }

                Loader {
                    objectName: "PageHost"
                    active: root.viewModel.current !== null
                    anchors.fill: parent

                    sourceComponent: MonitorView {
                        model: root.viewModel.current
                    }
                }
            }
        }

        // The assistant, docked right between the header and the status bar.
        AssistantDock {
            objectName: "AssistantDock"
            assistant: root.viewModel.assistant
            visible: root.viewModel.showAssistant
            Layout.fillHeight: true
        }
    }
}
