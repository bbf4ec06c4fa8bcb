import QtQuick
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing

// What the main window shows for each state of a real main model: the empty state, projects none
// of which loaded, a loaded project's overview, a monitor's page, and the open-alert and channel
// lists that come and go with their rows.
TestCase {
    id: test
    name: "MainWindowLayout"
    when: windowShown

    property var window: null

    Component {
        id: windowComponent

        MainWindow {}
    }

    // A shown main window over a new model of these project files.
    function open(projects, accountError) {
        const model = MainWindowHarness.open(projects, accountError || "")
        window = createTemporaryObject(windowComponent, null,
                                       { viewModel: model, updates: MainWindowHarness.updates })
        verify(window !== null, "the main window was not made")
        window.show()
        tryVerify(() => window.visible)
        return model
    }

    function part(name) {
        const found = findChild(window.contentItem.parent, name)
        verify(found !== null, "the window has no " + name)
        return found
    }

    function shown(name) {
        return part(name).visible
    }

    // The row template inside the list's row at the index.
    function row(listName, index) {
        const list = part(listName)
        list.forceLayout()
        const delegate = list.itemAtIndex(index)
        verify(delegate !== null, listName + " has no row " + index)
        return delegate.contentItem
    }

    // Clicks the row at the index once its list has been laid out.
    function clickRow(listName, index) {
        const list = part(listName)
        list.forceLayout()
        tryVerify(() => list.height > 0 && list.itemAtIndex(index) !== null, 5000, listName + " is not laid out")
        mouseClick(list.itemAtIndex(index))
        return list.itemAtIndex(index)
    }

    function cleanup() {
        MainWindowHarness.letGo()
    }

    // Waits until the model has asked for these dialogs and questions, in this order, and no more.
    function askedFor(expected) {
        tryVerify(() => MainWindowHarness.asked().length >= expected.length)
        compare(MainWindowHarness.asked(), expected)
    }

    function shop() {
        return { file: "shop.ondrel.json", name: "Shop", monitors: ["Web", "Api"] }
    }

    function test_an_empty_list_shows_the_empty_state_only() {
        const model = open([])
        verify(model.isEmpty)
        verify(shown("EmptyState"))
        verify(part("EmptyNewProjectButton").visible)
        verify(part("EmptyOpenProjectButton").visible)
        verify(!shown("ProjectsHeading"))
        verify(!shown("Lists"))
        verify(!shown("ErrorLine"))
        verify(shown("PickProject"))
        verify(!shown("Overview"))
        verify(!part("PageHost").active)
    }

    function test_projects_that_did_not_load_show_no_monitors() {
        const model = open([{ file: "broken.ondrel.json", broken: true }])
        verify(!model.isEmpty)
        verify(!model.hasProject)
        verify(shown("ProjectsHeading"))
        verify(shown("Lists"))
        verify(!shown("EmptyState"))
        compare(part("ProjectList").count, 1)
        verify(!shown("MonitorsHeading"))
        verify(!shown("MonitorList"))
        verify(!shown("PickProject"), "the right side asks to pick the project that was just picked")
        verify(shown("LoadProblem"))
        verify(!shown("Overview"))
    }

    function test_a_failed_entry_shows_its_error_in_the_error_colour() {
        open([shop(), { file: "broken.ondrel.json", broken: true }])
        const loaded = findChild(row("ProjectList", 0), "Description")
        const failed = findChild(row("ProjectList", 1), "Description")
        verify(Qt.colorEqual(loaded.color, WrenholdStyles.muted.foreground), "loaded: " + loaded.color)
        compare(loaded.text, "2 monitors")
        verify(Qt.colorEqual(failed.color, WrenholdStyles.error.foreground), "failed: " + failed.color)
        verify(failed.text.startsWith("Line "), failed.text)
        const tip = failed.tip.split("\n")
        compare(tip.length, 2)
        verify(tip[0].endsWith("broken.ondrel.json"), tip[0])
        compare(tip[1], failed.text)
        verify(loaded.tip.endsWith("shop.ondrel.json"), loaded.tip)
        verify(loaded.tip.indexOf("\n") < 0, loaded.tip)
    }

    // Selects the entry at the index as the model does after opening or making a project.
    function selectEntry(model, index) {
        MainWindowHarness.select(index)
        compare(model.selectedProject.path, MainWindowHarness.pathOf(index))
    }

    function test_the_right_side_shows_the_whole_error_of_a_selected_project_that_did_not_load_data() {
        return [
            { tag: "broken", entry: { file: "broken.ondrel.json", broken: true }, starts: "Line " },
            { tag: "missing", entry: { file: "gone.ondrel.json", missing: true },
              starts: "The file is not there any more." }
        ]
    }

    function test_the_right_side_shows_the_whole_error_of_a_selected_project_that_did_not_load(data) {
        const model = open([data.entry, shop()])
        verify(!model.hasProject)
        verify(shown("LoadProblem"))
        verify(!shown("PickProject"))
        verify(!shown("Overview"))
        compare(part("LoadProblemName").text, model.selectedProject.name)
        const error = part("LoadProblemError")
        compare(error.text, model.selectedProject.error)
        verify(error.text.startsWith(data.starts), error.text)
        verify(Qt.colorEqual(error.color, WrenholdStyles.error.foreground), "error: " + error.color)
        compare(error.textFormat, TextEdit.PlainText)
        verify(error.readOnly && error.selectByMouse, "the error cannot be selected")
        verify(error.contentWidth <= error.width, "the error runs past its room")
        verify(part("LoadProblemPath").text.endsWith(data.entry.file), part("LoadProblemPath").text)

        clickRow("ProjectList", 1)
        verify(model.hasProject)
        verify(!shown("LoadProblem"))
        verify(shown("Overview"))
        selectEntry(model, 0)
        verify(shown("LoadProblem"))
    }

    function test_the_project_list_stays_at_the_top_while_no_loaded_project_is_selected() {
        const model = open([{ file: "broken.ondrel.json", broken: true }, shop()])
        const list = part("ProjectList")
        const lists = part("Lists")
        verify(!model.hasProject)
        tryVerify(() => list.height > 0)
        compare(list.mapToItem(lists, 0, 0).y, 0)
        clickRow("ProjectList", 1)
        compare(list.mapToItem(lists, 0, 0).y, 0)
    }

    // The list's vertical scroll bar, which the list holds as one of its children.
    function verticalBarOf(list) {
        for (let i = 0; i < list.children.length; ++i) {
            const child = list.children[i]
            if (child.policy !== undefined && child.orientation === Qt.Vertical)
                return child
        }
        fail(list.objectName + " has no vertical scroll bar")
    }

    // Whether the row at the index is wholly inside the list's view.
    function inView(list, index) {
        const row = list.itemAtIndex(index)
        return row !== null && row.y >= list.contentY && row.y + row.height <= list.contentY + list.height
    }

    function test_the_selected_entry_is_kept_in_view_with_a_scroll_bar_shown() {
        const projects = []
        for (let i = 0; i < 8; ++i) {
            projects.push(i % 3 === 1 ? { file: "broken" + i + ".ondrel.json", broken: true }
                        : i % 3 === 2 ? { file: "gone" + i + ".ondrel.json", missing: true }
                        : { file: "p" + i + ".ondrel.json", name: "Project " + i, monitors: ["Web"] })
        }
        const model = open(projects)
        const list = part("ProjectList")
        tryVerify(() => list.height > 0 && list.contentHeight > list.height)
        // The bar shows for as long as there is more, not only while the list moves.
        const bar = verticalBarOf(list)
        verify(bar.size < 1.0)
        tryCompare(bar.contentItem, "opacity", 1.0)
        // The rows stop short of the bar, so that it covers none of their text.
        compare(list.itemAtIndex(0).width, list.width - bar.width)

        // The model selects an entry out of view, as opening or making a project does.
        selectEntry(model, 7)
        tryVerify(() => inView(list, 7), 5000, "the selected last entry is out of view")
        selectEntry(model, 0)
        tryVerify(() => inView(list, 0), 5000, "the selected first entry is out of view")

        // A click on an entry the list shows only in part brings the whole of it into view.
        let partly = -1
        for (let i = 1; i < list.count && partly < 0; ++i) {
            const row = list.itemAtIndex(i)
            if (row !== null && row.y < list.contentY + list.height && !inView(list, i))
                partly = i
        }
        verify(partly > 0, "no entry is shown in part")
        mouseClick(list.itemAtIndex(partly), 10, 2)
        compare(model.selectedProject.path, MainWindowHarness.pathOf(partly))
        tryVerify(() => inView(list, partly), 5000, "the clicked entry stays cut off")
        verify(list.mapToItem(part("Lists"), 0, 0).y === 0, "the list left the top of the column")
    }

    function test_a_loaded_project_shows_its_monitors_and_the_overview() {
        const model = open([shop()])
        verify(model.hasProject)
        verify(shown("MonitorsHeading"))
        verify(shown("MonitorList"))
        compare(part("MonitorList").count, 2)
        verify(shown("Overview"))
        verify(!shown("PickProject"))
        verify(!part("PageHost").active)
        verify(!shown("AlertsHeading"))
        verify(!shown("AlertList"))
        verify(!shown("ChannelsHeading"))
        verify(!shown("ChannelList"))
    }

    function test_selecting_a_monitor_shows_its_page_and_overview_brings_the_overview_back() {
        const model = open([shop()])
        const selected = clickRow("MonitorList", 1)
        verify(model.selectedMonitor !== null)
        compare(model.selectedMonitor.name, "Web")
        verify(part("PageHost").active)
        compare(part("PageHost").item.model, model.current)
        verify(!shown("Overview"))
        verify(selected.highlighted, "the selected row is not marked")

        mouseClick(part("OverviewButton"))
        compare(model.selectedMonitor, null)
        verify(!part("PageHost").active)
        verify(shown("Overview"))
        verify(!part("OverviewButton").enabled, "Overview stays enabled with no page open")
    }

    function test_picking_another_project_shows_its_monitors() {
        const model = open([shop(), { file: "mail.ondrel.json", name: "Mail", monitors: ["Smtp"] }])
        compare(model.selectedProject.name, "Shop")
        clickRow("ProjectList", 1)
        const list = part("ProjectList")
        compare(model.selectedProject.name, "Mail")
        compare(part("MonitorList").count, 1)
        verify(list.itemAtIndex(1).highlighted)
        verify(!list.itemAtIndex(0).highlighted)
    }

    function test_the_open_alerts_come_with_the_first_row_and_go_with_the_last() {
        open([shop()])
        MainWindowHarness.addAlert("Web", "critical", "No answer.")
        verify(shown("AlertsHeading"))
        verify(shown("AlertList"))
        MainWindowHarness.addAlert("Api", "warning", "Slow.")
        compare(part("AlertList").count, 2)
        MainWindowHarness.removeAlert()
        verify(shown("AlertsHeading"))
        MainWindowHarness.removeAlert()
        verify(!shown("AlertsHeading"))
        verify(!shown("AlertList"))
    }

    function test_the_channels_come_with_the_first_row_and_go_with_the_last() {
        const model = open([shop()])
        MainWindowHarness.addChannel("Ops")
        verify(shown("ChannelsHeading"))
        verify(shown("ChannelList"))
        clickRow("ChannelList", 0)
        verify(model.selectedChannel !== null, "a click did not select the channel")
        compare(model.selectedChannel.name, "Ops")
        MainWindowHarness.removeChannel()
        verify(!shown("ChannelsHeading"))
        verify(!shown("ChannelList"))
    }

    function test_the_account_error_shows_in_the_header() {
        open([shop()], "The account record cannot be read.")
        verify(shown("AccountError"))
        compare(part("AccountError").text, "The account record cannot be read.")
        compare(part("AccountError").textFormat, Text.PlainText)
    }

    function test_the_message_shows_on_the_status_bar_not_in_the_column() {
        const model = open([shop()])
        model.checkAllCommand.execute()
        tryVerify(() => !model.isBusy && model.message.length > 0)
        verify(!shown("StatusNote"), "the status note showed itself beside the status bar")
        compare(part("MessageText").text, model.message)
    }

    function test_the_assistant_toggle_and_dock_follow_the_model() {
        const model = open([shop()])
        const toggle = part("AssistantToggle")
        verify(!model.showAssistant)
        verify(!shown("AssistantDock"))
        compare(toggle.Accessible.name, "AI Assistant")
        mouseClick(toggle)
        verify(model.showAssistant)
        verify(toggle.checked)
        verify(shown("AssistantDock"))
        model.toggleAssistantCommand.execute()
        verify(!toggle.checked)
        verify(!shown("AssistantDock"))
    }

    function test_the_dock_shows_the_models_assistant_and_hiding_it_closes_its_window() {
        const model = open([shop()])
        const dock = part("AssistantDock")
        mouseClick(part("AssistantToggle"))
        verify(dock.visible)
        verify(dock.assistant === model.assistant, "the dock shows another chat")
        tryCompare(dock, "width", 400)
        dock.popOut()
        const popped = dock.popOutWindow
        verify(popped !== null, "the conversation did not pop out")
        tryVerify(() => popped.visible)
        compare(popped.transientParent, window)
        tryCompare(dock, "width", 0)
        mouseClick(part("AssistantToggle"))
        verify(!model.showAssistant)
        tryCompare(dock, "popOutWindow", null)
        verify(!popped.visible)
        model.toggleAssistantCommand.execute()
        verify(dock.visible)
        verify(findChild(dock, "Frame").visible)
        tryCompare(dock, "width", 400)
    }

    function test_a_right_click_picks_the_row_and_opens_the_lists_menu() {
        const model = open([shop(), { file: "mail.ondrel.json", name: "Mail", monitors: ["Smtp"] }])
        const list = part("ProjectList")
        list.forceLayout()
        tryVerify(() => list.height > 0)
        const row = list.itemAtIndex(1)
        mouseClick(row, 10, 10, Qt.RightButton)
        compare(model.selectedProject.name, "Mail")
        const menu = row.menu
        compare(menu.objectName, "ProjectMenu")
        tryVerify(() => menu.opened)
        const checkAll = menu.itemAt(0)
        compare(checkAll.text, "Check all now")
        compare(checkAll.gesture, "F5")
        verify(checkAll.enabled)
        menu.close()
    }

    function test_the_project_list_stops_at_180_pixels_and_scrolls() {
        const projects = []
        for (let i = 0; i < 12; ++i)
            projects.push({ file: "p" + i + ".ondrel.json", name: "Project " + i, monitors: ["Web"] })
        open(projects)
        const list = part("ProjectList")
        tryVerify(() => list.contentHeight > 180)
        compare(list.height, 180)
    }

    function test_the_busy_note_takes_no_room_in_the_column() {
        const model = open([shop()])
        MainWindowHarness.hold()
        model.checkAllCommand.execute()
        verify(model.isBusy)
        const note = part("BusyNote")
        verify(note.visible)
        compare(note.height, 0)
        compare(part("DoingText").text, model.doing)
        MainWindowHarness.letGo()
        tryVerify(() => !model.isBusy)
    }

    function test_the_empty_states_buttons_make_or_open_a_project() {
        open([])
        mouseClick(part("EmptyNewProjectButton"))
        mouseClick(part("EmptyOpenProjectButton"))
        askedFor(["new project", "pick project"])
    }

    // Monitor 01 to Monitor 24.
    function manyMonitors() {
        const names = []
        for (let i = 1; i <= 24; ++i) names.push("Monitor " + (i < 10 ? "0" : "") + i)
        return names
    }

    // The smallest window, with a store that fails on a long line: the error is cut to a few lines,
    // whole in its tooltip, and the monitor list keeps rows in sight above the channels.
    function test_a_long_error_leaves_rows_of_the_monitor_list_in_sight() {
        const reason = "Unable to connect: Adaptive Server is unavailable or does not exist, "
                       + "the connection to sql01 was refused while the history store of Shop was opened "
                       + "for its monitors, alerts, response times and availability figures."
        const model = open([{ file: "shop.ondrel.json", name: "Shop", monitors: manyMonitors(), storeError: reason }])
        for (let i = 0; i < 3; ++i) MainWindowHarness.addChannel("Team " + i)
        window.width = 1040
        window.height = 520
        tryCompare(window, "height", 520)
        tryVerify(() => model.error.length > 0, 5000, "the store's read did not fail")
        verify(model.error.startsWith("The history store could not be read: "), model.error)
        waitForRendering(window.contentItem)

        const error = part("ErrorLine")
        verify(error.visible)
        verify(error.truncated, "the long error was not cut")
        verify(error.lineCount <= 3, error.lineCount + " lines")
        compare(error.tip, model.error)

        const list = part("MonitorList")
        list.forceLayout()
        const first = list.itemAtIndex(0)
        verify(first !== null, "the monitor list has no row in sight")
        verify(list.height >= 2.5 * first.height, "the monitor list is " + list.height + " high")
        const heading = part("ChannelsHeading")
        verify(heading.visible)
        verify(list.mapToItem(window.contentItem, 0, list.height).y
               <= heading.mapToItem(window.contentItem, 0, 0).y + 0.5, "the channels lie over the monitors")
        // The channels keep a row in sight too, above the status bar.
        const channels = part("ChannelList")
        channels.forceLayout()
        const channel = channels.itemAtIndex(0)
        verify(channel !== null && channels.height >= channel.height - 0.5, "no channel is in sight")
        const column = part("LeftColumn")
        verify(channels.mapToItem(column, 0, channels.height).y <= column.height + 0.5, "the channels run past the column")
        const errorEnd = error.mapToItem(window.contentItem, 0, error.height).y
        verify(errorEnd <= list.mapToItem(window.contentItem, 0, 0).y + 0.5, "the error lies over the monitors")

        // The overview says that the store could not be read, not that nothing happened.
        compare(part("NoAlerts").text, "The alerts could not be read; the error line says why.")
        verify(model.overview.note.endsWith("The history store could not be read; Refresh tries again."),
               model.overview.note)
    }

    // A card picked on the overview scrolls the monitor list to its row.
    function test_a_monitor_opened_from_its_card_is_scrolled_into_the_list() {
        const model = open([{ file: "shop.ondrel.json", name: "Shop", monitors: manyMonitors() }])
        window.height = 520
        tryCompare(window, "height", 520)
        const cards = part("Groups")
        cards.positionViewAtEnd()
        waitForRendering(window.contentItem)
        let last = null
        tryVerify(() => {
            const found = []
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.objectName === "MonitorCard" && child.visible && child.row
                            && child.row.name === "Monitor 24") found.push(child)
                    walk(child)
                }
            }
            walk(cards)
            last = found.length > 0 ? found[0] : null
            return last !== null
        }, 5000, "the last card is not made")
        last.card.openCommand.execute()
        tryVerify(() => model.selectedMonitor !== null && model.selectedMonitor.name === "Monitor 24")
        const list = part("MonitorList")
        tryVerify(() => {
            list.forceLayout()
            const row = list.itemAtIndex(23)
            if (row === null) return false
            const at = row.mapToItem(list, 0, 0).y
            return at >= -0.5 && at + row.height <= list.height + 0.5
        }, 5000, "the selected row is out of the list's view")
    }

    function test_the_heading_buttons_run_their_commands() {
        open([shop()])
        compare(part("AddProjectButton").tip, "New project (Ctrl+N)")
        mouseClick(part("AddProjectButton"))
        mouseClick(part("EditButton"))
        askedFor(["new project", "open shop.ondrel.json"])
    }

    function test_closing_the_last_project_shows_the_empty_state() {
        const model = open([shop()])
        MainWindowHarness.answerYes(true)
        const list = part("ProjectList")
        list.forceLayout()
        tryVerify(() => list.height > 0)
        const row = list.itemAtIndex(0)
        mouseClick(row, 10, 10, Qt.RightButton)
        const menu = row.menu
        tryVerify(() => menu.opened)
        const close = menu.itemAt(menu.count - 1)
        compare(close.text, "Close project")
        close.triggered()
        tryVerify(() => model.isEmpty)
        compare(MainWindowHarness.asked(), ["confirm Close Shop?"])
        verify(shown("EmptyState"))
        verify(!shown("Lists"))
        verify(shown("PickProject"))
    }
}
