import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The main window's left column: the projects with their heading and "+" button, the window's busy
// note, error line and status note, the empty state while no project is listed, and the monitors,
// open alerts and alert channels of the selected project, each list with its heading.
ColumnLayout {
    id: root

    required property MainViewModel viewModel

    spacing: 0

    RowLayout {
        objectName: "ProjectsHeading"
        visible: !root.viewModel.isEmpty
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.bottomMargin: 6

        ColumnHeading {
            text: "PROJECTS"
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

    // At most three lines, so that a long failure never takes the monitors' room; cut, it is shown
    // whole in its tooltip.
    Label {
        id: errorLine
        objectName: "ErrorLine"

        // The whole error, shown while the pointer rests on a cut one.
        readonly property string tip: truncated ? text : ""

        text: ShownText.block(root.viewModel.error)
        textFormat: Text.PlainText
        wrapMode: WrenholdStyles.error.wrapMode
        maximumLineCount: 3
        elide: Text.ElideRight
        color: WrenholdStyles.error.foreground
        visible: text.length > 0
        Layout.fillWidth: true
        Layout.bottomMargin: 8

        HoverHandler {
            id: errorHover
        }
        PlainToolTip {
            text: errorLine.tip
            visible: errorHover.hovered && errorLine.tip.length > 0
            delay: Qt.styleHints.mousePressAndHoldInterval
        }
    }

    StatusNote {
        objectName: "StatusNote"
        text: ShownText.block(root.viewModel.message)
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
                // In a short window the list gives way to the monitors down to one row: only a
                // filling item shrinks in a layout, so it fills up to its preferred height.
                Layout.fillHeight: true
                Layout.maximumHeight: Layout.preferredHeight
                Layout.minimumHeight: count > 0 ? Math.min(contentHeight, contentHeight / count) : 0
                // Shown for as long as the list holds more than its room, so that the user sees that
                // there is more; the rows stop short of it.
                ScrollBar.vertical: ScrollBar {
                    id: projectScrollBar
                    objectName: "ProjectScrollBar"
                    policy: projectList.contentHeight > projectList.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                }

                // The selected entry is kept in view, however it was selected: by a click, by the
                // start, or by opening, making or closing a project.
                function showSelected() {
                    const index = root.viewModel.projects.indexOf(root.viewModel.selectedProject)
                    if (index >= 0) {
                        currentIndex = index
                        positionViewAtIndex(index, ListView.Contain)
                    }
                }
                // The arrow keys move the keyboard's row; Enter opens it, as a click does.
                activeFocusOnTab: true
                Keys.onReturnPressed: if (currentItem) currentItem.picked()
                Keys.onEnterPressed: if (currentItem) currentItem.picked()
                Connections {
                    target: root.viewModel
                    function onSelectedProjectChanged() { Qt.callLater(projectList.showSelected) }
                }
                onCountChanged: Qt.callLater(showSelected)
                onHeightChanged: Qt.callLater(showSelected)

                delegate: ListRow {
                    id: projectRow
                    required property ProjectItemViewModel item
                    width: projectList.width - (projectScrollBar.policy === ScrollBar.AlwaysOn ? projectScrollBar.width : 0)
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
                        text: "Preview status page"
                        command: root.viewModel.previewStatusPageCommand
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

                ColumnHeading {
                    text: "MONITORS"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                }
                HeadingButton {
                    objectName: "OverviewButton"
                    text: "Overview"
                    command: root.viewModel.showOverviewCommand
                    tip: "Every monitor at a glance (Ctrl+Home)"
                }
                HeadingButton {
                    objectName: "CheckAllButton"
                    text: "Check all"
                    command: root.viewModel.checkAllCommand
                    tip: "Check every monitor now (F5)"
                }
                HeadingButton {
                    objectName: "EditButton"
                    text: "Edit"
                    command: root.viewModel.editProjectCommand
                    tip: "Open the project file to add or change monitors"
                }
            }

            ListView {
                id: monitorList
                objectName: "MonitorList"
                model: root.viewModel.monitors
                // The arrow keys move the keyboard's row; Enter opens it, as a click does.
                activeFocusOnTab: true
                Keys.onReturnPressed: if (currentItem) currentItem.picked()
                Keys.onEnterPressed: if (currentItem) currentItem.picked()
                Connections {
                    target: root.viewModel
                    function onSelectedMonitorChanged() {
                        const index = root.viewModel.monitors.indexOf(root.viewModel.selectedMonitor)
                        if (index >= 0)
                            monitorList.currentIndex = index
                    }
                }
                visible: root.viewModel.hasProject
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Layout.fillWidth: true
                Layout.fillHeight: true
                // A few rows stay in sight in the smallest window; the lists around give way first.
                Layout.minimumHeight: count > 0 ? Math.min(contentHeight, 2.5 * contentHeight / count) : 0
                ScrollBar.vertical: ScrollBar {}

                // The selected row is kept in view, however it was selected: by a click, from the
                // overview's cards and alerts, or again after the project was shown anew.
                function showSelected() {
                    const index = root.viewModel.monitors.indexOf(root.viewModel.selectedMonitor)
                    if (index >= 0)
                        positionViewAtIndex(index, ListView.Contain)
                }
                Connections {
                    target: root.viewModel
                    // At once, so that a click that follows lands where the list shows then.
                    function onSelectedMonitorChanged() { monitorList.showSelected() }
                }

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
                    MenuSeparator {}
                    CommandMenuItem {
                        text: "Save password..."
                        command: root.viewModel.saveMonitorPasswordCommand
                    }
                    CommandMenuItem {
                        text: "Forget password"
                        command: root.viewModel.forgetMonitorPasswordCommand
                    }
                }
            }

            ColumnHeading {
                objectName: "AlertsHeading"
                text: "ALERTS OPEN"
                visible: root.viewModel.alerts.count > 0
                Layout.minimumHeight: implicitHeight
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
                Layout.fillHeight: true
                Layout.maximumHeight: Layout.preferredHeight
                Layout.minimumHeight: count > 0 ? Math.min(contentHeight, contentHeight / count) : 0
                ScrollBar.vertical: ScrollBar {}

                delegate: AlertRow {
                    width: ListView.view.width
                    leftPadding: 6
                    rightPadding: 6
                }
            }

            ColumnHeading {
                objectName: "ChannelsHeading"
                text: "ALERT CHANNELS"
                visible: root.viewModel.channels.count > 0
                Layout.minimumHeight: implicitHeight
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
                Layout.fillHeight: true
                Layout.maximumHeight: Layout.preferredHeight
                Layout.minimumHeight: count > 0 ? Math.min(contentHeight, contentHeight / count) : 0
                ScrollBar.vertical: ScrollBar {}

                delegate: ListRow {
                    id: channelRow
                    required property ChannelRowViewModel item
                    selected: root.viewModel.selectedChannel === item
                    menu: channelMenu
                    onPicked: root.viewModel.selectedChannel = item
                    contentItem: ChannelRow {
                        item: channelRow.item
                    }
                }

                FitMenu {
                    id: channelMenu
                    objectName: "ChannelMenu"

                    CommandMenuItem {
                        text: "Save secret..."
                        command: root.viewModel.saveSecretCommand
                    }
                    CommandMenuItem {
                        text: "Send test alert"
                        command: root.viewModel.testAlertCommand
                    }
                    MenuSeparator {}
                    CommandMenuItem {
                        text: "Forget secret"
                        command: root.viewModel.forgetSecretCommand
                    }
                }
            }

            // Takes the room the monitor list leaves while it is hidden (no loaded project selected),
            // so that the lists above stay at the top of the column instead of being centred in it.
            Item {
                visible: !root.viewModel.hasProject
                Layout.fillHeight: true
            }
        }
    }
}
