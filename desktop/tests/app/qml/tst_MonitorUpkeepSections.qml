import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing

// The monitor page's MAINTENANCE, INCIDENTS and DETAILS sections over real page models whose history
// store is scripted: the maintenance sentence and its buttons, the incidents with their notes and
// the incident buttons, the detail rows of each kind, and the password row's Save and Forget.
Item {
    id: root
    width: 900
    height: 700

    MonitorView {
        id: view
        anchors.fill: parent
    }

    TestCase {
        name: "MonitorUpkeepSections"
        when: windowShown

        readonly property string storeHint: "Start a window here while you work on it, so no alert opens."

        function named(objectName, parent) {
            const found = findChild(parent || view, objectName)
            verify(found, "no " + objectName)
            return found
        }

        function show(page) {
            view.model = page
            waitForRendering(view)
            return page
        }

        // Scrolls the page's body so the item is in view: sections above may push it below the
        // window, where a click would land on nothing. The body's content starts above zero, where
        // its sections before the checks are.
        function reveal(item) {
            const body = named("Body")
            const y = item.mapToItem(body.contentItem, 0, 0).y
            body.contentY = Math.max(body.originY, Math.min(y - 20, body.originY + body.contentHeight - body.height))
            wait(0)
        }

        // Runs a command of the page by its button and waits until the page is done.
        function click(page, button) {
            verify(named(button).visible, button + " shows")
            verify(named(button).enabled, button + " can be clicked")
            reveal(named(button))
            mouseClick(named(button))
            tryVerify(() => !page.isBusy, 5000)
            waitForRendering(view)
            compare(page.error, "", "the page shows no error")
        }

        // Reads the page's history from the scripted store, as "Read again" does.
        function read(page) {
            page.readHistoryCommand.execute()
            tryVerify(() => !page.readHistoryCommand.isRunning && !page.isBusy, 5000)
            waitForRendering(view)
            compare(page.error, "", "the read shows no error")
        }

        function init() {
            MonitorPageHarness.storeIncidents([])
            MonitorPageHarness.storeWindows([])
        }

        function cleanup() {
            view.model = null
        }

        function test_the_maintenance_sentence_and_its_buttons_data() {
            return [
                { tag: "no store", store: false, windows: [],
                  sentence: "Not in maintenance. Plan a window in the project file's \"maintenance\".",
                  actions: false, end: false },
                { tag: "a store, nothing planned", store: true, windows: [],
                  sentence: "Not in maintenance. " + storeHint, actions: true, end: false },
                { tag: "a window started here", store: true,
                  windows: [{ id: 41, name: "Maintenance", monitors: ["web"], fromHours: -1, toHours: 1 }],
                  sentence: "In maintenance: Maintenance, until ", actions: true, end: true },
                { tag: "a window over another monitor too", store: true,
                  windows: [{ id: 42, name: "Deploy", monitors: ["web", "api"], fromHours: -1, toHours: 1 }],
                  sentence: "In maintenance: Deploy, until ", actions: true, end: false },
                { tag: "a window planned later", store: true,
                  windows: [{ id: 43, name: "Patch", monitors: ["web"], fromHours: 3, toHours: 4 }],
                  sentence: "Next: Patch, from ", actions: true, end: false }
            ]
        }

        function test_the_maintenance_sentence_and_its_buttons(data) {
            MonitorPageHarness.storeWindows(data.windows)
            const page = show(MonitorPageHarness.page(data.store))
            if (data.store)
                read(page)
            const note = named("MaintenanceNote")
            verify(note.text.startsWith(data.sentence), note.text)
            compare(note.text, page.maintenanceNote)
            compare(note.textFormat, Text.PlainText)
            compare(named("MaintenanceHeading").text, "MAINTENANCE")
            compare(named("MaintenanceActions").visible, data.actions)
            compare(named("StartMaintenance").enabled, data.store)
            compare(named("EndMaintenance").visible, data.end)
            compare(named("EndMaintenance").enabled, data.end)
        }

        function test_the_length_is_the_page_models_choice() {
            const page = show(MonitorPageHarness.page(true))
            const length = named("MaintenanceLength")
            compare(length.model, ["30 minutes", "1 hour", "2 hours", "4 hours", "8 hours"])
            compare(length.currentIndex, 1)
            verify(length.width >= 130)
            // As the keys choose it: one step at a time.
            length.incrementCurrentIndex()
            length.incrementCurrentIndex()
            compare(page.maintenanceLength, 3)
            // The page made again over the same model keeps the choice.
            view.model = null
            show(page)
            compare(named("MaintenanceLength").currentIndex, 3)
            page.maintenanceLength = 0
            compare(named("MaintenanceLength").currentIndex, 0)
        }

        function test_start_and_end_maintenance_write_the_store_and_switch_the_end_button() {
            const page = show(MonitorPageHarness.page(true))
            const starts = MonitorPageHarness.statements("INSERT INTO wrenhold.OndrelMaintenance")
            compare(named("EndMaintenance").visible, false)
            MonitorPageHarness.storeWindows([{ id: 41, name: "Maintenance", monitors: ["web"], fromHours: 0,
                                               toHours: 1 }])
            click(page, "StartMaintenance")
            compare(MonitorPageHarness.statements("INSERT INTO wrenhold.OndrelMaintenance"), starts + 1)
            verify(page.message.startsWith("Maintenance started on web until "), page.message)
            compare(named("EndMaintenance").visible, true)

            MonitorPageHarness.storeWindows([])
            click(page, "EndMaintenance")
            compare(page.message, "Maintenance on web ended. Alerts open again from the collector's next round.")
            compare(named("EndMaintenance").visible, false)
        }

        // The notes of each incident entry shown, as lists of their values.
        function shownIncidents() {
            const entries = named("IncidentEntries")
            const shown = []
            for (let i = 0; i < entries.count; ++i) {
                const entry = entries.itemAt(i)
                const notes = named("Notes", entry)
                const values = []
                for (let n = 0; n < notes.count; ++n)
                    values.push(named("Value", notes.itemAt(n)).text)
                shown.push({ title: named("Title", entry).text, notes: values, width: entry.width })
            }
            return shown
        }

        function test_incidents_with_their_notes_data() {
            const open = { id: 7, title: "Checkout is slow", state: 1, monitors: ["web"], hoursAgo: 2,
                           notes: ["Found the slow query.", "Looking into it."] }
            const resolved = { id: 5, title: "Logins failed", state: 3, monitors: [], hoursAgo: 30,
                               notes: ["Fixed."] }
            const elsewhere = { id: 6, title: "API down", state: 0, monitors: ["api"], hoursAgo: 1,
                                notes: ["Looking."] }
            return [
                { tag: "none", incidents: [], titles: [], canAdd: false },
                { tag: "open and resolved", incidents: [open, elsewhere, resolved],
                  titles: ["Checkout is slow", "Logins failed"], noteCounts: [2, 1], canAdd: true },
                { tag: "resolved only", incidents: [resolved], titles: ["Logins failed"], noteCounts: [1],
                  canAdd: false }
            ]
        }

        function test_incidents_with_their_notes(data) {
            MonitorPageHarness.storeIncidents(data.incidents)
            const page = show(MonitorPageHarness.page(true))
            compare(named("IncidentsNote").text, "Incidents need the history store.")
            read(page)
            const shown = shownIncidents()
            compare(shown.map(entry => entry.title), data.titles)
            for (let i = 0; i < shown.length; ++i) {
                compare(shown[i].notes.length, data.noteCounts[i])
                verify(shown[i].width > 0 && shown[i].width <= named("IncidentsCard").width)
            }
            if (shown.length > 0)
                verify(shown[0].notes[0].indexOf(data.incidents[0].notes[0]) >= 0, shown[0].notes[0])
            compare(named("IncidentsNote").visible, data.titles.length === 0)
            compare(named("IncidentsNote").text,
                    "No incidents about this monitor are open or were resolved in the last 30 days.")
            compare(named("IncidentActions").visible, true)
            compare(named("NewIncident").enabled, true)
            compare(named("AddIncidentNote").enabled, data.canAdd)
        }

        function test_without_a_store_the_incident_buttons_are_hidden() {
            show(MonitorPageHarness.page(false))
            compare(named("IncidentsHeading").text, "INCIDENTS")
            compare(named("IncidentsNote").visible, true)
            compare(named("IncidentsNote").text, "Incidents need the history store.")
            compare(named("IncidentsNote").textFormat, Text.PlainText)
            compare(named("IncidentActions").visible, false)
            compare(named("MaintenanceActions").visible, false)
        }

        function test_the_incident_buttons_ask_in_the_incident_dialog() {
            MonitorPageHarness.storeIncidents([{ id: 7, title: "Checkout is slow", state: 2, monitors: ["web"],
                                                 hoursAgo: 2, notes: ["Watching it."] }])
            const page = show(MonitorPageHarness.page(true))
            read(page)
            const writes = MonitorPageHarness.statements("INSERT")
            click(page, "NewIncident")
            click(page, "AddIncidentNote")
            const asked = MonitorPageHarness.notesAsked()
            const last = asked.length - 1
            compare(asked[last - 1].heading, "New incident on web")
            compare(asked[last - 1].newIncident, true)
            compare(asked[last - 1].offerResolved, false)
            compare(asked[last - 1].state, 0)
            compare(asked[last].heading, "Checkout is slow")
            compare(asked[last].newIncident, false)
            compare(asked[last].offerResolved, true)
            compare(asked[last].state, 2)
            verify(asked[last].detail.endsWith(", about web. It is monitoring."), asked[last].detail)
            compare(MonitorPageHarness.statements("INSERT"), writes, "a cancelled dialog writes nothing")
        }

        function test_an_update_is_written_and_listed() {
            MonitorPageHarness.storeIncidents([{ id: 7, title: "Checkout is slow", state: 1, monitors: ["web"],
                                                 hoursAgo: 2, notes: ["Found it."] }])
            const page = show(MonitorPageHarness.page(true))
            read(page)
            const before = MonitorPageHarness.statements("INSERT INTO wrenhold.OndrelIncidentUpdate")
            MonitorPageHarness.answerNote({ title: null, state: 3, note: "Fixed." })
            MonitorPageHarness.storeIncidents([{ id: 7, title: "Checkout is slow", state: 3, monitors: ["web"],
                                                 hoursAgo: 2, notes: ["Fixed.", "Found it."] }])
            click(page, "AddIncidentNote")
            compare(MonitorPageHarness.statements("INSERT INTO wrenhold.OndrelIncidentUpdate"), before + 1)
            compare(shownIncidents()[0].notes.length, 2)
            compare(named("AddIncidentNote").enabled, false, "a resolved incident takes no update")
        }

        function test_details_rows_per_kind_data() {
            return [
                { tag: "url", monitor: { name: "web", kind: "url", address: "https://shop.example.test/" },
                  rows: [["Kind", null], ["Method", "GET"], ["Redirects", null]], user: false },
                { tag: "ping", monitor: { name: "gateway", kind: "ping", address: "10.0.0.1" },
                  rows: [["Kind", null], ["Pings sent", null]], user: false },
                { tag: "mail with a user", monitor: { name: "mail", kind: "mail", address: "mx.example.test",
                                                      user: "ops" },
                  rows: [["Kind", null], ["Security", null], ["Signs in as", "ops"]], user: true }
            ]
        }

        function test_details_rows_per_kind(data) {
            const page = show(MonitorPageHarness.pageWith(data.monitor, false))
            compare(named("DetailsHeading").text, "DETAILS")
            const rows = named("Details")
            compare(rows.count, page.details.length)
            const shown = {}
            for (let i = 0; i < rows.count; ++i) {
                const row = rows.itemAt(i)
                compare(named("Name", row).text, page.details[i].name)
                compare(named("Value", row).text, page.details[i].value)
                compare(named("Value", row).textFormat, Text.PlainText)
                verify(row.width > 0 && row.width <= named("DetailsCard").width,
                       row.width + " in " + named("DetailsCard").width)
                shown[page.details[i].name] = page.details[i].value
            }
            for (const [name, value] of data.rows) {
                verify(name in shown, "a row " + name)
                if (value !== null)
                    compare(shown[name], value)
            }
            compare("Signs in as" in shown, data.user)
            compare(named("PasswordRow").visible, data.user)
        }

        function test_the_password_row_saves_and_forgets() {
            const page = show(MonitorPageHarness.pageWith({ name: "mail", kind: "mail", address: "mx.example.test",
                                                          user: "ops" }, false))
            const text = named("PasswordText")
            compare(text.text, "The password for ops is not saved. Save it to check the monitor here.")
            compare(text.textFormat, Text.PlainText)
            compare(named("ForgetPassword").visible, false)
            compare(named("SavePassword").text, "Save password...")

            MonitorPageHarness.answerSecret("s3cret")
            click(page, "SavePassword")
            compare(page.passwordSaved, true)
            compare(text.text, "The password for ops is saved for you.")
            compare(named("ForgetPassword").visible, true)

            MonitorPageHarness.answerYes()
            click(page, "ForgetPassword")
            compare(page.passwordSaved, false)
            compare(text.text, "The password for ops is not saved. Save it to check the monitor here.")
            compare(named("ForgetPassword").visible, false)
        }

        function test_the_sections_follow_the_page_in_order() {
            show(MonitorPageHarness.page(true))
            const maintenance = named("MaintenanceHeading").mapToItem(view, 0, 0).y
            const incidents = named("IncidentsHeading").mapToItem(view, 0, 0).y
            const details = named("DetailsHeading").mapToItem(view, 0, 0).y
            verify(named("LatestHeading").mapToItem(view, 0, 0).y < maintenance)
            verify(maintenance < incidents && incidents < details)
        }
    }
}
