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

    Component.onCompleted: {
        x = Screen.virtualX + (Screen.width - width) / 2
        y = Screen.virtualY + (Screen.height - height) / 2
        MenuKeys.attach(root)
    }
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
            ToolTip.text: "Ask about the monitor on show, its checks and the alerts (Ctrl+Shift+A)"
            ToolTip.visible: hovered
            ToolTip.delay: Qt.styleHints.mousePressAndHoldInterval
            onClicked: root.viewModel.toggleAssistantCommand.execute()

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

            ColumnLayout {
                objectName: "LeftColumn"
                spacing: 0
                Layout.preferredWidth: 340 - 24
                Layout.maximumWidth: 340 - 24
                Layout.fillHeight: true
                Layout.margins: 12

                RowLayout {
                    objectName: "ProjectsHeading"
                    visible: !root.viewModel.isEmpty
                    Layout.fillWidth: true
                    Layout.leftMargin: 4
                    Layout.bottomMargin: 6

                    Label {
                        text: "PROJECTS"
                        color: WrenholdStyles.column.foreground
                        font.pixelSize: WrenholdStyles.column.fontSize
                        font.weight: WrenholdStyles.column.fontWeight
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                    }
                    CommandButton {
                        objectName: "AddProjectButton"
                        text: "+"
                        command: root.viewModel.newProjectCommand
                        tip: "New project (Ctrl+N)"
                        font.pixelSize: 16
                        leftPadding: 10
                        rightPadding: 10
                        topPadding: 0
                        bottomPadding: 0
                        topInset: 0
                        bottomInset: 0
                        implicitHeight: implicitContentHeight
                    }
                }

                BusyNote {
                    objectName: "BusyNote"
                    text: root.viewModel.doing
                    visible: root.viewModel.isBusy
                    Layout.fillWidth: true
                    // The note takes no room once the status bar shows it.
                    Layout.bottomMargin: implicitHeight > 0 ? 8 : 0
                }

                Label {
                    objectName: "ErrorLine"
                    text: root.viewModel.error
                    textFormat: Text.PlainText
                    wrapMode: WrenholdStyles.error.wrapMode
                    color: WrenholdStyles.error.foreground
                    visible: text.length > 0
                    Layout.fillWidth: true
                    Layout.bottomMargin: 8
                }

                StatusNote {
                    objectName: "StatusNote"
                    text: root.viewModel.message
                    wrapMode: Text.Wrap
                    color: WrenholdStyles.muted.foreground
                    font.pixelSize: 12
                    Layout.fillWidth: true
                    Layout.bottomMargin: visible ? 8 : 0
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    ColumnLayout {
                        objectName: "EmptyState"
                        visible: root.viewModel.isEmpty
                        spacing: 12
                        anchors {
                            top: parent.top
                            left: parent.left
                            right: parent.right
                            topMargin: 12
                            leftMargin: 8
                            rightMargin: 8
                        }

                        Label {
                            text: "A project is the things Ondrel watches: sites, certificates, domains, hosts, ports, "
                                  + "DNS records, mail and FTP servers and heartbeats, each in a group if you like, "
                                  + "where the history is kept, and who is alerted."
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            color: WrenholdStyles.muted.foreground
                            Layout.fillWidth: true
                        }
                        CommandButton {
                            objectName: "EmptyNewProjectButton"
                            text: "New project..."
                            command: root.viewModel.newProjectCommand
                            highlighted: true
                            leftPadding: 16
                            rightPadding: 16
                            topPadding: 6
                            bottomPadding: 6
                            Layout.alignment: Qt.AlignHCenter
                        }
                        CommandButton {
                            objectName: "EmptyOpenProjectButton"
                            text: "Open project..."
                            command: root.viewModel.openProjectCommand
                            leftPadding: 16
                            rightPadding: 16
                            topPadding: 6
                            bottomPadding: 6
                            Layout.alignment: Qt.AlignHCenter
                        }
                    }

                    ColumnLayout {
                        objectName: "Lists"
                        visible: !root.viewModel.isEmpty
                        anchors.fill: parent
                        spacing: 6

                        ListView {
                            id: projectList
                            objectName: "ProjectList"
                            model: root.viewModel.projects
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            Layout.fillWidth: true
                            Layout.preferredHeight: Math.min(contentHeight, 180)
                            ScrollBar.vertical: ScrollBar {}

                            delegate: ListRow {
                                id: projectRow
                                required property ProjectItemViewModel item
                                selected: root.viewModel.selectedProject === item
                                menu: projectMenu
                                onPicked: root.viewModel.selectedProject = item
                                contentItem: ProjectRow {
                                    item: projectRow.item
                                }
                            }

                            FitMenu {
                                id: projectMenu
                                objectName: "ProjectMenu"

                                CommandMenuItem {
                                    text: "Check all now"
                                    gesture: "F5"
                                    command: root.viewModel.checkAllCommand
                                }
                                CommandMenuItem {
                                    text: "Refresh from the history store"
                                    gesture: "Shift+F5"
                                    command: root.viewModel.refreshCommand
                                }
                                CommandMenuItem {
                                    text: "Test project"
                                    gesture: "Ctrl+T"
                                    command: root.viewModel.testProjectCommand
                                }
                                CommandMenuItem {
                                    text: "Edit project file"
                                    command: root.viewModel.editProjectCommand
                                }
                                MenuSeparator {}
                                CommandMenuItem {
                                    text: "Close project"
                                    command: root.viewModel.closeProjectCommand
                                }
                            }
                        }

                        RowLayout {
                            objectName: "MonitorsHeading"
                            visible: root.viewModel.hasProject
                            spacing: 4
                            Layout.fillWidth: true
                            Layout.leftMargin: 4
                            Layout.topMargin: 12

                            Label {
                                text: "MONITORS"
                                color: WrenholdStyles.column.foreground
                                font.pixelSize: WrenholdStyles.column.fontSize
                                font.weight: WrenholdStyles.column.fontWeight
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignVCenter
                            }
                            CommandButton {
                                objectName: "OverviewButton"
                                text: "Overview"
                                command: root.viewModel.showOverviewCommand
                                tip: "Every monitor at a glance (Ctrl+Home)"
                                leftPadding: 10
                                rightPadding: 10
                                topPadding: 2
                                bottomPadding: 2
                                topInset: 0
                                bottomInset: 0
                                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                            }
                            CommandButton {
                                objectName: "CheckAllButton"
                                text: "Check all"
                                command: root.viewModel.checkAllCommand
                                tip: "Check every monitor now (F5)"
                                leftPadding: 10
                                rightPadding: 10
                                topPadding: 2
                                bottomPadding: 2
                                topInset: 0
                                bottomInset: 0
                                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                            }
                            CommandButton {
                                objectName: "EditButton"
                                text: "Edit"
                                command: root.viewModel.editProjectCommand
                                tip: "Open the project file to add or change monitors"
                                leftPadding: 10
                                rightPadding: 10
                                topPadding: 2
                                bottomPadding: 2
                                topInset: 0
                                bottomInset: 0
                                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                            }
                        }

                        ListView {
                            objectName: "MonitorList"
                            model: root.viewModel.monitors
                            visible: root.viewModel.hasProject
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            ScrollBar.vertical: ScrollBar {}

                            delegate: ListRow {
                                id: monitorRow
                                required property MonitorRowViewModel item
                                selected: root.viewModel.selectedMonitor === item
                                menu: monitorMenu
                                onPicked: root.viewModel.selectedMonitor = item
                                contentItem: MonitorRow {
                                    item: monitorRow.item
                                }
                            }

                            FitMenu {
                                id: monitorMenu
                                objectName: "MonitorMenu"

                                CommandMenuItem {
                                    text: "Check now"
                                    gesture: "Ctrl+R"
                                    command: root.viewModel.checkMonitorCommand
                                }
                            }
                        }

                        Label {
                            objectName: "AlertsHeading"
                            text: "ALERTS OPEN"
                            color: WrenholdStyles.column.foreground
                            font.pixelSize: WrenholdStyles.column.fontSize
                            font.weight: WrenholdStyles.column.fontWeight
                            visible: root.viewModel.alerts.count > 0
                            Layout.leftMargin: 4
                            Layout.topMargin: 8
                        }

                        ListView {
                            objectName: "AlertList"
                            model: root.viewModel.alerts
                            visible: root.viewModel.alerts.count > 0
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            Layout.fillWidth: true
                            Layout.preferredHeight: Math.min(contentHeight, 180)
                            ScrollBar.vertical: ScrollBar {}

                            delegate: AlertRow {
                                width: ListView.view.width
                                leftPadding: 6
                                rightPadding: 6
                            }
                        }

                        Label {
                            objectName: "ChannelsHeading"
                            text: "ALERT CHANNELS"
                            color: WrenholdStyles.column.foreground
                            font.pixelSize: WrenholdStyles.column.fontSize
                            font.weight: WrenholdStyles.column.fontWeight
                            visible: root.viewModel.channels.count > 0
                            Layout.leftMargin: 4
                            Layout.topMargin: 8
                        }

                        ListView {
                            objectName: "ChannelList"
                            model: root.viewModel.channels
                            visible: root.viewModel.channels.count > 0
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            Layout.fillWidth: true
                            Layout.preferredHeight: Math.min(contentHeight, 140)
                            ScrollBar.vertical: ScrollBar {}

                            delegate: ListRow {
                                id: channelRow
                                required property ChannelRowViewModel item
                                selected: root.viewModel.selectedChannel === item
                                onPicked: root.viewModel.selectedChannel = item
                                contentItem: ChannelRow {
                                    item: channelRow.item
                                }
                            }
                        }
                    }
                }
            }

            Item {
                objectName: "RightSide"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 12

                Label {
                    objectName: "PickProject"
                    text: "Pick a project to see its monitors."
                    color: WrenholdStyles.muted.foreground
                    visible: !root.viewModel.hasProject
                    anchors.centerIn: parent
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

        // The assistant's place, docked right between the header and the status bar.
        Item {
            objectName: "AssistantDock"
            visible: root.viewModel.showAssistant
            Layout.fillHeight: true
        }
    }
}
