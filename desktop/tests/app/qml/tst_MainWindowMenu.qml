import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing

// The main window's own behaviour over a real main model: its title and sizes, the menu drawn in
// its header, the menu's key gestures, the handlers of settings, help, about and exit, and the
// refresh timer that runs from its first showing until it closes and skips a tick while busy.
TestCase {
    id: test
    name: "MainWindowMenu"
    when: windowShown

    property var window: null

    // The refresh timer's ticks, once a test aims it at the timer.
    SignalSpy {
        id: ticks
        signalName: "triggered"
    }

    Component {
        id: windowComponent

        MainWindow {}
    }

    function make(projects) {
        const model = MainWindowHarness.open(projects)
        window = createTemporaryObject(windowComponent, null,
                                       { viewModel: model, updates: MainWindowHarness.updates })
        verify(window !== null, "the main window was not made")
        return model
    }

    // A shown and active main window, so that its keys reach it.
    function open(projects) {
        const model = make(projects)
        window.show()
        window.requestActivate()
        tryVerify(() => window.active, 5000, "the main window never became active")
        // The activation settles in a later turn of the event loop; a key pressed in the same turn
        // is lost, as no person could press one.
        waitForRendering(window.contentItem)
        return model
    }

    function part(name) {
        const found = findChild(window.contentItem.parent, name)
        verify(found !== null, "the window has no " + name)
        return found
    }

    function timer() {
        const found = findChild(window, "RefreshTimer")
        verify(found !== null, "the window has no refresh timer")
        return found
    }

    // The entry of the menu bar's menu with that title and entry text.
    function entry(menuTitle, text) {
        const bar = part("MenuBar")
        for (let i = 0; i < bar.count; ++i) {
            const menu = bar.menuAt(i)
            if (menu.title !== menuTitle)
                continue
            for (let j = 0; j < menu.count; ++j) {
                const item = menu.itemAt(j)
                if (item.text === text)
                    return item
            }
        }
        fail("no entry " + text + " in " + menuTitle)
    }

    // The texts of a menu's entries in order, a separator as "-".
    function texts(menu) {
        const found = []
        for (let j = 0; j < menu.count; ++j) {
            const item = menu.itemAt(j)
            found.push(item.text === undefined || item.text === "" ? "-" : item.text)
        }
        return found
    }

    // The menu bar's menu with that title.
    function barMenu(title) {
        const bar = part("MenuBar")
        for (let i = 0; i < bar.count; ++i) {
            if (bar.menuAt(i).title === title)
                return bar.menuAt(i)
        }
        fail("no menu " + title)
    }

    // Clicks the row at the index once its list has been laid out.
    function clickRow(listName, index) {
        const list = part(listName)
        list.forceLayout()
        tryVerify(() => list.height > 0 && list.itemAtIndex(index) !== null, 5000, listName + " is not laid out")
        mouseClick(list.itemAtIndex(index))
    }

    // Waits until the model has asked for these dialogs and questions, in this order, and no more.
    function askedFor(expected) {
        tryVerify(() => MainWindowHarness.asked().length >= expected.length)
        compare(MainWindowHarness.asked(), expected)
    }

    function shop() {
        return { file: "shop.ondrel.json", name: "Shop", monitors: ["Web", "Api"] }
    }

    function cleanup() {
        MainWindowHarness.letGo()
        for (const title of ["Settings", "About Wrenhold Ondrel"])
            MainWindowHarness.closeWindows(title)
    }

    function test_the_window_is_titled_and_sized() {
        open([shop()])
        compare(window.title, "Wrenhold Ondrel")
        compare(window.width, 1320)
        compare(window.height, 840)
        compare(window.minimumWidth, 1040)
        compare(window.minimumHeight, 520)
    }

    function test_the_menu_bar_shows_the_menus_in_order() {
        open([shop()])
        const bar = part("MenuBar")
        verify(bar.visible)
        const titles = []
        for (let i = 0; i < bar.count; ++i)
            titles.push(bar.menuAt(i).title)
        compare(titles, ["File", "Ondrel", "Alerts", "View", "Help"])
        compare(entry("Ondrel", "Check all now").gesture, "F5")
        compare(entry("File", "New project...").gesture, "Ctrl+N")
        compare(entry("View", "AI Assistant").gesture, "Ctrl+Shift+A")
    }

    function test_an_entry_follows_its_command() {
        const model = open([shop()])
        const overview = entry("Ondrel", "Overview")
        verify(!overview.enabled, "Overview is enabled with no page open")
        clickRow("MonitorList", 0)
        verify(model.current !== null)
        verify(overview.enabled)
        overview.triggered()
        compare(model.current, null)
    }

    function test_ctrl_home_brings_the_overview_back() {
        const model = open([shop()])
        clickRow("MonitorList", 0)
        verify(model.current !== null)
        keyClick(Qt.Key_Home, Qt.ControlModifier)
        compare(model.selectedMonitor, null)
        verify(part("Overview").visible)
    }

    function test_ctrl_shift_a_toggles_the_assistant() {
        const model = open([shop()])
        keyClick(Qt.Key_A, Qt.ControlModifier | Qt.ShiftModifier)
        verify(model.showAssistant)
        verify(part("AssistantDock").visible)
        keyClick(Qt.Key_A, Qt.ControlModifier | Qt.ShiftModifier)
        verify(!model.showAssistant)
    }

    function test_f5_checks_all_and_a_disabled_gesture_does_nothing() {
        const model = open([shop()])
        MainWindowHarness.hold()
        keyClick(Qt.Key_F5)
        verify(model.isBusy, "F5 did not start Check all")
        compare(part("DoingText").text, model.doing)
        verify(!model.refreshCommand.canExecute)

        // Shift+F5 re-reads the project only when its command can run.
        MainWindowHarness.rewrite("shop.ondrel.json", "Shop", ["Web", "Api", "Mail"])
        keyClick(Qt.Key_F5, Qt.ShiftModifier)
        verify(!model.refreshCommand.isRunning, "the gesture of a disabled command ran it")
        MainWindowHarness.letGo()
        tryVerify(() => !model.isBusy)
        compare(model.monitors.count, 2, "the gesture of a disabled command ran it")

        keyClick(Qt.Key_F5, Qt.ShiftModifier)
        tryCompare(model.monitors, "count", 3)
    }

    function test_a_tick_while_busy_does_nothing_and_one_after_rereads_the_project() {
        const model = open([shop()])
        MainWindowHarness.hold()
        model.checkAllCommand.execute()
        verify(model.isBusy)
        MainWindowHarness.rewrite("shop.ondrel.json", "Shop", ["Web", "Api", "Mail"])
        window.refreshTick()
        MainWindowHarness.letGo()
        // A re-read that the tick started would have read the file while the checks were held, and
        // its result would come before theirs.
        tryVerify(() => !model.isBusy)
        compare(model.monitors.count, 2, "a tick while busy re-read the project")

        window.refreshTick()
        tryCompare(model.monitors, "count", 3)
    }

    function test_the_timer_runs_from_the_first_showing_until_the_window_closes() {
        const model = make([shop()])
        compare(timer().interval, 300000)
        verify(!timer().running, "the timer ran before the window was shown")
        window.show()
        tryVerify(() => timer().running)

        timer().interval = 20
        MainWindowHarness.rewrite("shop.ondrel.json", "Shop", ["Web", "Api", "Mail"])
        tryCompare(model.monitors, "count", 3)

        window.close()
        verify(!window.visible)
        verify(!timer().running)
        // A reload that a tick started before the close may still end; no tick comes after it, not
        // even from a timer started again after the close: ten of its intervals pass without one.
        ticks.target = timer()
        ticks.clear()
        wait(10 * timer().interval)
        compare(ticks.count, 0, "a tick came after the window closed")
    }

    function test_exit_closes_the_window() {
        open([shop()])
        entry("File", "Exit").triggered()
        verify(!window.visible)
        verify(!timer().running)
    }

    function test_help_opens_the_products_help_page() {
        open([shop()])
        const before = MainWindowHarness.opened.length
        entry("Help", "Wrenhold Ondrel help").triggered()
        compare(MainWindowHarness.opened.length, before + 1)
        compare(MainWindowHarness.opened[before], "https://wrenhold.example/help/ondrel")
    }

    function test_about_shows_the_about_window_over_the_main_window() {
        open([shop()])
        entry("Help", "About Wrenhold Ondrel").triggered()
        const title = "About Wrenhold Ondrel"
        tryVerify(() => MainWindowHarness.windowTitles().indexOf(title) >= 0)
        compare(MainWindowHarness.windowProperty(title, "applicationName"), "Wrenhold Ondrel")
        verify(MainWindowHarness.windowProperty(title, "note").startsWith(
                   "Wrenhold checks each monitor from this computer, as you, and reads the history store"))
        verify(MainWindowHarness.windowProperty(title, "note").endsWith(
                   "The installed collector service watches around the clock."))
        // The history store's sign-in as this system knows it.
        verify(MainWindowHarness.windowProperty(title, "note").includes(
                   "as its project says: your account on this computer, your Wrenhold account for Entra"))
        compare(MainWindowHarness.windowProperty(title, "modality"), Qt.WindowModal)
        compare(MainWindowHarness.windowProperty(title, "transientParent"), window)
    }

    function test_settings_from_the_file_menu_and_the_account_menu_open_the_settings() {
        open([shop()])
        entry("File", "Settings...").triggered()
        tryVerify(() => MainWindowHarness.windowTitles().indexOf("Settings") >= 0)
        compare(MainWindowHarness.windowProperty("Settings", "modality"), Qt.WindowModal)
        compare(MainWindowHarness.windowProperty("Settings", "transientParent"), window)
        MainWindowHarness.closeWindows("Settings")
        tryVerify(() => MainWindowHarness.windowTitles().indexOf("Settings") < 0)

        findChild(window.contentItem.parent, "AccountButton").settingsClick()
        tryVerify(() => MainWindowHarness.windowTitles().indexOf("Settings") >= 0)
    }

    function test_ctrl_n_and_ctrl_o_ask_for_a_new_or_an_existing_project() {
        open([shop()])
        keyClick(Qt.Key_N, Qt.ControlModifier)
        askedFor(["new project"])
        keyClick(Qt.Key_O, Qt.ControlModifier)
        askedFor(["new project", "pick project"])
    }

    function test_the_file_menus_project_entries_follow_the_selection() {
        const model = open([shop()])
        verify(entry("File", "Edit project file").enabled)
        verify(entry("File", "Close project").enabled)
        entry("File", "Edit project file").triggered()
        askedFor(["open shop.ondrel.json"])
        entry("File", "Close project").triggered()
        askedFor(["open shop.ondrel.json", "confirm Close Shop?"])
        verify(!model.isEmpty, "a project was closed after the answer No")
    }

    function test_ctrl_t_tests_a_loaded_project() {
        const model = open([shop()])
        verify(model.testProjectCommand.canExecute)
        keyClick(Qt.Key_T, Qt.ControlModifier)
        tryVerify(() => !model.isBusy && model.message.length > 0, 5000, "Ctrl+T did not test the project")
    }

    function test_ctrl_t_does_nothing_without_a_loaded_project() {
        const model = open([{ file: "broken.ondrel.json", broken: true }])
        verify(!model.testProjectCommand.canExecute)
        keyClick(Qt.Key_T, Qt.ControlModifier)
        verify(!model.testProjectCommand.isRunning, "Ctrl+T ran a disabled command")
        verify(!model.isBusy)
        compare(model.message, "")
    }
    function test_the_ondrel_and_alerts_menus_hold_their_entries_in_order() {
        open([shop()])
        const ondrel = texts(barMenu("Ondrel"))
        compare(ondrel.slice(0, 11), ["Overview", "-", "Check all now", "Check now", "Refresh from the history store",
                                     "Test project", "Preview status page", "-", "Save monitor password...",
                                     "Forget monitor password", "Forget history store password"])
        compare(texts(barMenu("Alerts")), ["Save channel secret...", "Send test alert", "Forget channel secret"])
        for (const text of ["Preview status page", "Save monitor password...", "Forget monitor password",
                            "Forget history store password"])
            compare(entry("Ondrel", text).gesture, "", text + " has a gesture")
    }

    function test_the_alerts_entries_follow_the_selected_channel() {
        const model = open([shop()])
        MainWindowHarness.addChannel("crew")
        for (const text of ["Save channel secret...", "Send test alert", "Forget channel secret"])
            verify(!entry("Alerts", text).enabled, text + " is enabled with no channel selected")
        clickRow("ChannelList", 0)
        compare(model.selectedChannel.name, "crew")
        for (const text of ["Save channel secret...", "Send test alert", "Forget channel secret"])
            verify(entry("Alerts", text).enabled, text + " is disabled with a channel selected")

        entry("Alerts", "Save channel secret...").triggered()
        askedFor(["secret"])
        entry("Alerts", "Forget channel secret").triggered()
        askedFor(["secret", "confirm Forget the Teams webhook address for crew?"])
        entry("Alerts", "Send test alert").triggered()
        tryVerify(() => !model.isBusy && model.error.length > 0, 5000, "the test alert did not end")
        verify(model.error.includes("wrenhold ondrel secret"), model.error)
    }

    function test_the_channel_lists_menu_runs_the_channel_commands() {
        const model = open([shop()])
        MainWindowHarness.addChannel("crew")
        const list = part("ChannelList")
        list.forceLayout()
        tryVerify(() => list.height > 0 && list.itemAtIndex(0) !== null)
        const row = list.itemAtIndex(0)
        mouseClick(row, 10, 10, Qt.RightButton)
        compare(model.selectedChannel.name, "crew")
        const menu = row.menu
        compare(menu.objectName, "ChannelMenu")
        tryVerify(() => menu.opened)
        compare(texts(menu), ["Save secret...", "Send test alert", "-", "Forget secret"])
        for (const index of [0, 1, 3])
            verify(menu.itemAt(index).enabled, menu.itemAt(index).text)
        menu.itemAt(0).triggered()
        menu.close()
        askedFor(["secret"])
    }

    function test_the_monitor_lists_menu_has_the_password_entries() {
        const model = open([shop()])
        const list = part("MonitorList")
        list.forceLayout()
        tryVerify(() => list.height > 0 && list.itemAtIndex(0) !== null)
        verify(!entry("Ondrel", "Save monitor password...").enabled)
        verify(!entry("Ondrel", "Forget monitor password").enabled)
        const row = list.itemAtIndex(0)
        mouseClick(row, 10, 10, Qt.RightButton)
        const menu = row.menu
        compare(menu.objectName, "MonitorMenu")
        tryVerify(() => menu.opened)
        compare(texts(menu), ["Check now", "-", "Save password...", "Forget password"])
        verify(menu.itemAt(2).enabled)
        verify(menu.itemAt(3).enabled)
        menu.itemAt(2).triggered()
        menu.close()
        // The harness's monitors sign in as no one, so the page has no password to ask for.
        tryVerify(() => model.message.endsWith("has no user to sign in as, so it needs no password. "
                                               + "Give it one in the project file first."), 5000, model.message)
        verify(entry("Ondrel", "Forget monitor password").enabled)
        entry("Ondrel", "Forget monitor password").triggered()
        tryVerify(() => model.message.endsWith("has no user to sign in as, so it has no password."), 5000,
                  model.message)
    }

    function test_the_project_lists_menu_and_the_ondrel_menu_preview_the_status_page() {
        const model = open([shop()])
        const list = part("ProjectList")
        list.forceLayout()
        tryVerify(() => list.height > 0 && list.itemAtIndex(0) !== null)
        const row = list.itemAtIndex(0)
        mouseClick(row, 10, 10, Qt.RightButton)
        const menu = row.menu
        tryVerify(() => menu.opened)
        compare(texts(menu), ["Check all now", "Refresh from the history store", "Test project",
                              "Preview status page", "Edit project file", "-", "Close project"])
        verify(menu.itemAt(3).enabled)
        menu.itemAt(3).triggered()
        menu.close()
        tryCompare(model, "message", 'Shop has no status page. Add "statusPage": { "path": "status.html" } to its '
                   + "file, with a history store.")
    }

    function test_the_store_password_entry_needs_a_loaded_project() {
        const model = open([shop()])
        verify(entry("Ondrel", "Forget history store password").enabled)
        verify(entry("Ondrel", "Preview status page").enabled)
        entry("Ondrel", "Forget history store password").triggered()
        tryCompare(model, "message", "Shop has no history store with a SQL login.")

        open([{ file: "broken.ondrel.json", broken: true }])
        verify(!entry("Ondrel", "Forget history store password").enabled)
        verify(!entry("Ondrel", "Preview status page").enabled)
    }

    // "Service..." has no gesture and can always run: with no loaded project, and while a command runs.
    function test_service_opens_the_service_window_without_a_loaded_project() {
        open([{ file: "broken.ondrel.json", broken: true }])
        const service = entry("Ondrel", "Service...")
        compare(service.gesture, "")
        verify(service.enabled, "Service... is disabled without a loaded project")
        service.triggered()
        askedFor(["service"])
    }

    function test_service_opens_the_service_window_while_a_command_runs() {
        const model = open([shop()])
        MainWindowHarness.hold()
        keyClick(Qt.Key_F5)
        verify(model.isBusy, "F5 did not start Check all")
        const service = entry("Ondrel", "Service...")
        verify(service.enabled, "Service... is disabled while the model is busy")
        service.triggered()
        askedFor(["service"])
        MainWindowHarness.letGo()
        tryVerify(() => !model.isBusy)
    }
}
