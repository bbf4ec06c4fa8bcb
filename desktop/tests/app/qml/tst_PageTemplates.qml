import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing

// The monitor page's item templates, each made for one row model as its list would make it: what
// each element shows, which state colours it allows, tooltips, widths, and plain text throughout.
Item {
    id: root
    width: 800
    height: 600

    Component { id: detailRow; DetailRow { width: 600 } }
    Component { id: noteRow; DetailRow { width: 600; nameWidth: 140 } }
    Component { id: figureTile; FigureTile {} }
    Component { id: figurePanel; FigurePanel { width: 400 } }
    Component { id: driveRow; DriveRow { width: 600 } }
    Component { id: serviceRow; ServiceRow { width: 600 } }
    Component { id: processRow; ProcessRow { width: 600 } }
    Component { id: eventRow; EventRow { width: 700 } }
    Component { id: locationRow; LocationRow { width: 700 } }
    Component { id: checkRow; CheckRow { width: 700 } }
    Component { id: incidentEntry; IncidentEntry { width: 600 } }

    TestCase {
        name: "PageTemplates"
        when: windowShown

        function make(component, properties) {
            const made = createTemporaryObject(component, root, properties)
            verify(made)
            waitForRendering(made)
            return made
        }

        function named(parent, objectName) {
            const found = findChild(parent, objectName)
            verify(found, "no " + objectName)
            return found
        }

        // Every item under `item` that shows text.
        function texts(item, into) {
            const found = into || []
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.textFormat !== undefined) found.push(child)
                texts(child, found)
            }
            return found
        }

        function verifyPlain(item) {
            const all = texts(item)
            verify(all.length > 0)
            for (const text of all) compare(text.textFormat, Text.PlainText, text.objectName + " reads " + text.text)
        }

        // Where the item starts, across the template.
        function startOf(item, template) {
            return item.mapToItem(template, 0, 0).x
        }

        readonly property string marked: "<b>bold</b> &amp; <i>more</i>"
        readonly property string lengthy: "a long line of words that goes on ".repeat(12)

        function test_a_detail_row_data() {
            return [
                { tag: "details", component: detailRow, nameWidth: 170 },
                { tag: "notes", component: noteRow, nameWidth: 140 }
            ]
        }

        function test_a_detail_row(data) {
            const row = make(data.component, { modelData: FormsHarness.detail("Status", "200 OK") })
            compare(named(row, "Name").text, "Status")
            compare(named(row, "Name").width, data.nameWidth)
            const value = named(row, "Value")
            compare(value.text, "200 OK")
            verify(value.readOnly)
            verify(value.selectByMouse)
            compare(startOf(value, row) - startOf(named(row, "Name"), row), data.nameWidth + 12)
        }

        function test_a_long_detail_value_wraps_and_outside_text_stays_plain() {
            const row = make(detailRow, { modelData: FormsHarness.detail(marked, lengthy) })
            verify(named(row, "Value").lineCount > 1, "the value does not wrap")
            compare(named(row, "Name").text, marked)
            verifyPlain(row)
        }

        function test_the_tags_allow_only_the_classes_their_template_names_data() {
            const all = { ok: "ok", warning: "warning", critical: "critical", failed: "broken", "": "" }
            const noBroken = { ok: "ok", warning: "warning", critical: "critical", failed: "", "": "" }
            const okCritical = { ok: "ok", warning: "", critical: "critical", failed: "", "": "" }
            return [
                { tag: "figure tile", make: () => make(figureTile, { item: FormsHarness.hostRow("", "CPU", "12%") }),
                  element: "Area", classes: noBroken },
                { tag: "drive", make: () => make(driveRow, { item: FormsHarness.hostRow("", "C:", "40 GB free") }),
                  element: "Tag", classes: noBroken },
                { tag: "service", make: () => make(serviceRow, { item: FormsHarness.hostRow("", "Spooler", "running") }),
                  element: "Tag", classes: okCritical },
                { tag: "process", make: () => make(processRow, { item: FormsHarness.hostRow("", "nginx", "2 running") }),
                  element: "Tag", classes: okCritical },
                { tag: "location", make: () => make(locationRow, { item: FormsHarness.checkRow("ok", "Fine.", 80, "Oslo") }),
                  element: "Tag", classes: all },
                { tag: "check", make: () => make(checkRow, { item: FormsHarness.checkRow("ok", "Fine.", 80, "here") }),
                  element: "Tag", classes: all },
                { tag: "incident", make: () => make(incidentEntry, { item: FormsHarness.incident("Investigating", "Outage", []) }),
                  element: "Tag", classes: noBroken }
            ]
        }

        function test_the_tags_allow_only_the_classes_their_template_names(data) {
            const template = data.make()
            const element = named(template, data.element)
            for (const state of ["ok", "warning", "critical", "failed", ""]) {
                FormsHarness.setState(template.item, state)
                compare(element.stateClass, data.classes[state], "in the state " + (state || "none"))
            }
        }

        function test_a_figure_tile() {
            const tile = make(figureTile, { item: FormsHarness.hostRow("warning", "CPU", "87%", "Over 80% for 5 minutes") })
            compare(named(tile, "Name").text, "CPU")
            compare(named(tile, "Value").text, "87%")
            compare(named(tile, "Value").font.pixelSize, 22)
            compare(named(tile, "Note").text, "Over 80% for 5 minutes")
            compare(named(tile, "Area").width, 170)
            compare(tile.width, 180, "a tile is 170 wide with a margin of 10 on the right")
            const row = FormsHarness.hostRow("ok", "Memory", "40%")
            tile.item = row
            compare(named(tile, "Name").text, "Memory")
            row.value = "41%"
            compare(named(tile, "Value").text, "41%", "the tile did not follow its row")
        }

        function test_the_figure_panel_wraps_its_tiles() {
            const tiles = FormsHarness.hostRows(["CPU", "Memory", "Disk", "Up"])
            const panel = make(figurePanel, { model: tiles })
            const shown = []
            for (let i = 0; i < panel.children.length; ++i) {
                if (panel.children[i].item) shown.push(panel.children[i])
            }
            compare(shown.length, 4)
            compare(shown[0].y, shown[1].y)
            verify(shown[2].y > shown[0].y, "the third tile of 180 does not wrap at 400")
            compare(shown[2].x, 0)
        }

        function test_a_drive_row() {
            const row = make(driveRow, { item: FormsHarness.hostRow("critical", "D:\\ " + lengthy, "2 GB free of 500 GB") })
            compare(named(row, "Tag").text, "down")
            const name = named(row, "Name")
            compare(name.width, 90)
            verify(name.truncated)
            compare(name.tip, row.item.name)
            const value = named(row, "Value")
            compare(value.text, "2 GB free of 500 GB")
            verify(value.readOnly && value.selectByMouse)
        }

        function test_a_service_or_process_row_names_its_kind_but_its_tip_does_not_data() {
            return [
                { tag: "service", component: serviceRow, words: "Service Spooler", value: "not running" },
                { tag: "process", component: processRow, words: "Process Spooler", value: "missing" }
            ]
        }

        function test_a_service_or_process_row_names_its_kind_but_its_tip_does_not(data) {
            const row = make(data.component, { item: FormsHarness.hostRow("critical", "Spooler", data.value) })
            compare(named(row, "Name").text, data.words)
            compare(named(row, "Name").tip, "Spooler")
            compare(named(row, "Value").text, data.value)
            compare(named(row, "Tag").text, "down")
            compare(named(row, "Tag").stateClass, "critical")
        }

        function test_an_event_row() {
            const row = make(eventRow, { modelData: FormsHarness.eventRow("Service Control Manager", 7036, lengthy) })
            compare(named(row, "Source").text, "Service Control Manager 7036")
            compare(named(row, "Source").tip, "Service Control Manager 7036")
            verify(named(row, "Source").truncated)
            compare(named(row, "Source").width, 150)
            compare(named(row, "When").width, 150)
            compare(named(row, "When").text, row.modelData.when)
            const message = named(row, "Message")
            compare(message.text, lengthy)
            verify(message.lineCount > 1, "the message does not wrap")
            verify(message.readOnly && message.selectByMouse)
        }

        function test_a_location_row() {
            const row = make(locationRow, { item: FormsHarness.checkRow("failed", lengthy, -1, "Oslo") })
            compare(named(row, "From").text, "Oslo")
            compare(named(row, "From").width, 150)
            compare(named(row, "When").text, row.item.when)
            compare(named(row, "Tag").text, "failed")
            compare(named(row, "Tag").stateClass, "broken")
            const summary = named(row, "Summary")
            verify(summary.truncated)
            compare(summary.tip, lengthy)
        }

        function test_check_rows_line_up_as_a_table_with_or_without_a_response() {
            const timed = make(checkRow, { item: FormsHarness.checkRow("ok", "Answered 200 OK.", 1250, "here") })
            const untimed = make(checkRow, { item: FormsHarness.checkRow("critical", "No answer.", -1, "Oslo") })
            compare(named(timed, "Response").text, timed.item.response)
            verify(timed.item.response.length > 0)
            compare(named(untimed, "Response").text, "")
            compare(named(timed, "From").text, "here")
            compare(named(untimed, "From").text, "Oslo")
            for (const element of ["When", "Response", "From", "Tag"]) {
                compare(startOf(named(untimed, element), untimed), startOf(named(timed, element), timed), element)
            }
            compare(named(timed, "Response").width, 90)
            compare(named(timed, "From").width, 110)
            compare(startOf(named(timed, "Tag"), timed) - startOf(named(timed, "When"), timed), 150 + 90 + 110 + 3 * 10)
        }

        function test_a_long_summary_is_cut_and_shown_whole_in_its_tip() {
            const row = make(checkRow, { item: FormsHarness.checkRow("warning", lengthy, 80, "here") })
            verify(named(row, "Summary").truncated)
            compare(named(row, "Summary").tip, lengthy)
            compare(named(row, "Tag").stateClass, "warning")
        }

        function test_an_incident_entry_data() {
            return [
                { tag: "investigating", state: "Investigating", notes: ["Looking into it."], stateClass: "critical" },
                { tag: "monitoring", state: "Monitoring", notes: ["Fixed.", "Looking into it."], stateClass: "warning" },
                { tag: "resolved", state: "Resolved", notes: [], stateClass: "ok" }
            ]
        }

        function test_an_incident_entry(data) {
            const entry = make(incidentEntry, { item: FormsHarness.incident(data.state, "Checkout fails", data.notes) })
            compare(named(entry, "Tag").text, data.state)
            compare(named(entry, "Tag").stateClass, data.stateClass)
            compare(named(entry, "Title").text, "Checkout fails")
            compare(named(entry, "About").text, entry.item.about)
            verify(named(entry, "About").text.startsWith("About "))
            const notes = named(entry, "Notes")
            compare(notes.count, data.notes.length)
            for (let i = 0; i < notes.count; ++i) {
                const note = notes.itemAt(i)
                compare(named(note, "Name").width, 140)
                compare(named(note, "Value").text, entry.item.notes[i].value)
                verify(named(note, "Value").text.indexOf(data.notes[i]) >= 0)
            }
        }

        function test_outside_text_is_shown_as_plain_text_in_every_template() {
            const made = [
                make(figureTile, { item: FormsHarness.hostRow("ok", marked, marked, marked) }),
                make(driveRow, { item: FormsHarness.hostRow("ok", marked, marked) }),
                make(serviceRow, { item: FormsHarness.hostRow("ok", marked, marked) }),
                make(eventRow, { modelData: FormsHarness.eventRow(marked, 1, marked) }),
                make(locationRow, { item: FormsHarness.checkRow("ok", marked, 5, marked) }),
                make(checkRow, { item: FormsHarness.checkRow("ok", marked, 5, marked) }),
                make(incidentEntry, { item: FormsHarness.incident("Identified", marked, [marked]) })
            ]
            for (const template of made) verifyPlain(template)
        }
    }
}
