import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing

// The overview form over a stand-in of the main window's model: what each element shows, when it
// shows, its state colours, and what a click opens.
Item {
    id: root
    width: 1000
    height: 700

    OverviewView {
        id: view
        anchors.fill: parent
        model: FormsHarness.main
    }

    Component {
        id: groupTemplate
        CardGroup {
            width: 700
        }
    }

    TestCase {
        name: "OverviewView"
        when: windowShown

        // Office: Mail; Web: Shop, Api; Other monitors: Loose.
        readonly property var monitors: [
            { name: "Shop", group: "Web", state: "ok", responses: [100, 200, 50] },
            { name: "Mail", group: "Office", state: "warning" },
            { name: "Api", group: "web", state: "failed" },
            { name: "Loose", state: "" }
        ]

        function init() {
            FormsHarness.showMonitors(monitors)
            FormsHarness.showAlerts(null)
            waitForRendering(view)
        }

        function named(parent, objectName) {
            const found = findChild(parent, objectName)
            verify(found, "no " + objectName)
            return found
        }

        // The items under `item` whose objectName is `objectName`, in tree order.
        function collect(item, objectName, into) {
            const found = into || []
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === objectName) found.push(child)
                collect(child, objectName, found)
            }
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

        // The card of the monitor of that name.
        function card(name) {
            for (const each of collect(view, "MonitorCard")) {
                if (each.row && each.row.name === name) return each
            }
            fail("no card for " + name)
        }

        function groupsShown() {
            const groups = collect(named(view, "Groups"), "CardGroup").filter(g => g.visible)
            groups.sort((a, b) => a.mapToItem(view, 0, 0).y - b.mapToItem(view, 0, 0).y)
            return groups.map(g => (g.item.hasTitle ? g.item.title : "-") + ": "
                              + collect(g, "MonitorCard").map(c => c.row.name).join(", "))
        }

        function test_the_heading_shows_the_project_and_the_note() {
            compare(named(view, "ProjectName").text, "Web shop")
            const note = named(view, "Note")
            compare(note.text, FormsHarness.main.overview.note)
            verify(note.text.length > 0)
        }

        function test_the_groups_show_in_the_models_order_with_their_titles() {
            compare(groupsShown(), ["Office: Mail", "Web: Shop, Api", "Other monitors: Loose"])
            FormsHarness.showMonitors([{ name: "Solo", state: "ok" }, { name: "Pair", state: "ok" }])
            tryCompare(view, "overview", FormsHarness.main.overview)
            tryVerify(() => groupsShown().length === 1)
            compare(groupsShown(), ["-: Solo, Pair"])
            verify(!named(collect(view, "CardGroup")[0], "Title").visible, "an untitled group shows a title")
        }

        function test_a_group_title_shows_when_there_is_one_even_an_empty_one_data() {
            return [
                { tag: "none", title: null, shown: false },
                { tag: "empty", title: "", shown: true },
                { tag: "named", title: "Web", shown: true }
            ]
        }

        function test_a_group_title_shows_when_there_is_one_even_an_empty_one(data) {
            const group = createTemporaryObject(groupTemplate, root,
                                                { item: FormsHarness.group(data.title, ["A", "B"]) })
            verify(group)
            const title = named(group, "Title")
            compare(title.visible, data.shown)
            if (data.shown) {
                compare(title.text, data.title)
                verify(title.height > 0, "the title line takes no room")
            }
            compare(collect(group, "MonitorCard").length, 2)
        }

        function test_a_card_shows_its_row_data() {
            return [
                { tag: "ok", name: "Shop", state: "fine", stateClass: "ok", chart: true, when: true },
                { tag: "warning", name: "Mail", state: "warning", stateClass: "warning", chart: false, when: true },
                { tag: "failed", name: "Api", state: "failed", stateClass: "broken", chart: false, when: true },
                { tag: "no state", name: "Loose", state: "not checked yet", stateClass: "", chart: false, when: false }
            ]
        }

        function test_a_card_shows_its_row(data) {
            const shown = card(data.name)
            const row = shown.row
            compare(named(shown, "Name").text, data.name)
            compare(named(shown, "Tag").text, data.state)
            compare(named(shown, "Tag").stateClass, data.stateClass)
            compare(named(shown, "Area").stateClass, data.stateClass)
            compare(named(shown, "Where").text, row.where)
            compare(named(shown, "Where").tip, row.where)
            compare(named(shown, "Line").text, row.line)
            compare(named(shown, "Card").tip, row.line)
            compare(named(shown, "Response").text, shown.modelData.response)
            compare(named(shown, "Ondrel").text, row.ondrel.length > 0 ? row.ondrel : "-")
            compare(named(shown, "When").visible, data.when)
            if (data.when) compare(named(shown, "When").text, row.when)
            compare(named(shown, "Chart").visible, data.chart)
            compare(named(shown, "ChartArea").height, 26, "the chart's place")
        }

        function test_a_card_without_checks_shows_dashes_and_no_time() {
            const shown = card("Loose")
            compare(named(shown, "Ondrel").text, "-")
            compare(named(shown, "Response").text, "-")
            compare(named(shown, "Line").text, "Not checked yet")
            verify(!named(shown, "When").visible)
            verify(!named(shown, "Chart").visible)
        }

        function test_a_card_with_a_line_draws_it_in_the_accent_colour() {
            const shown = card("Shop")
            compare(named(shown, "Response").text, "50 ms")
            compare(named(shown, "Ondrel").text, "3 of 3 checks up here")
            const chart = named(shown, "Chart")
            compare(chart.points.length, 3)
            verify(Qt.colorEqual(chart.stroke, shown.Universal.accent))
        }

        function test_a_card_follows_its_live_row_but_keeps_its_response() {
            const before = card("Loose")
            FormsHarness.check(3, "critical", "Connection refused.")
            const shown = card("Loose")
            compare(shown, before, "the card was made again")
            compare(named(shown, "Tag").text, "down")
            compare(named(shown, "Tag").stateClass, "critical")
            compare(named(shown, "Area").stateClass, "critical")
            compare(named(shown, "Line").text, "Connection refused.")
            compare(named(shown, "Card").tip, "Connection refused.")
            verify(named(shown, "When").visible)
            compare(named(shown, "Ondrel").text, shown.row.ondrel)
            compare(named(shown, "Response").text, "-", "the response changed before the groups were refilled")
            verify(!named(shown, "Chart").visible)
        }

        function test_clicking_a_card_opens_its_monitor() {
            const opened = FormsHarness.opened.length
            mouseClick(named(card("Api"), "Card"))
            compare(FormsHarness.opened.length, opened + 1)
            compare(FormsHarness.opened[opened], "Api")
        }

        function test_the_alerts_column_data() {
            return [
                { tag: "no history store", alerts: null, column: false, note: false, lines: 0 },
                { tag: "no alerts", alerts: [], column: true, note: true, lines: 0 },
                { tag: "alerts", alerts: [{ monitor: "Shop", state: "critical", message: "No answer." },
                                          { monitor: "Api", state: "warning", message: "Slow.", resolved: true }],
                  column: true, note: false, lines: 2 }
            ]
        }

        function test_the_alerts_column(data) {
            FormsHarness.showAlerts(data.alerts)
            const column = named(view, "AlertsColumn")
            compare(column.visible, data.column)
            if (!data.column) return
            compare(column.width, 300)
            verify(named(view, "AlertsTitle").visible)
            compare(named(view, "AlertsTitle").text, "LATEST ALERTS")
            compare(named(view, "NoAlerts").visible, data.note)
            compare(named(view, "NoAlerts").text, "No alerts in the last 24 hours.")
            compare(named(view, "Alerts").count, data.lines)
        }

        function test_an_alert_line_shows_its_alert_data() {
            return [
                { tag: "open", index: 0, stateClass: "critical", state: "down" },
                { tag: "resolved", index: 1, stateClass: "ok", state: "fine" }
            ]
        }

        function test_an_alert_line_shows_its_alert(data) {
            FormsHarness.showAlerts([{ monitor: "Shop", state: "critical", message: "No answer." },
                                     { monitor: "Api", state: "warning", message: "Slow.", resolved: true }])
            const list = named(view, "Alerts")
            waitForRendering(list)
            const line = list.itemAtIndex(data.index)
            verify(line)
            const alert = line.item
            compare(named(line, "Title").text, alert.title)
            verify(alert.title.length > 0)
            compare(named(line, "Message").text, alert.message)
            compare(named(line, "When").text, alert.when)
            compare(named(line, "Card").tip, alert.message)
            compare(named(line, "Tag").text, data.state)
            compare(named(line, "Tag").stateClass, data.stateClass)
        }

        function test_clicking_an_alert_opens_its_monitor() {
            FormsHarness.showAlerts([{ monitor: "Mail", state: "warning", message: "Slow." }])
            const list = named(view, "Alerts")
            waitForRendering(list)
            const opened = FormsHarness.opened.length
            mouseClick(named(list.itemAtIndex(0), "Card"))
            compare(FormsHarness.opened.length, opened + 1)
            compare(FormsHarness.opened[opened], "Mail")
        }

        function test_many_alerts_scroll_inside_the_column() {
            const alerts = []
            for (let i = 0; i < 30; ++i) alerts.push({ monitor: "Shop", state: "critical", message: "No answer " + i })
            FormsHarness.showAlerts(alerts)
            const list = named(view, "Alerts")
            tryCompare(list, "height", 620)
            verify(list.contentHeight > 620)
            const bar = named(view, "AlertsScrollBar")
            verify(bar.visible && bar.size < 1, "no scroll bar for the alerts")
        }

        function test_many_cards_scroll_vertically_only() {
            const many = []
            for (let i = 0; i < 40; ++i) many.push({ name: "Monitor " + i, group: "Group " + (i % 4), state: "ok" })
            FormsHarness.showMonitors(many)
            const groups = named(view, "Groups")
            tryVerify(() => groups.contentHeight > groups.height)
            verify(groups.contentWidth <= groups.width, "the cards are wider than their column")
            waitForRendering(view)
            const bar = named(view, "GroupsScrollBar")
            verify(bar.visible && bar.size < 1)
            compare(groups.ScrollBar.horizontal, null)
            for (const shown of collect(groups, "MonitorCard")) {
                const right = shown.mapToItem(groups, shown.width, 0).x
                verify(right <= groups.width, shown.row.name + " sticks out at " + right)
            }
        }

        function test_long_texts_are_cut_or_wrapped() {
            const lengthy = "a very long words ".repeat(30)
            FormsHarness.showMonitors([{ name: "Shop " + lengthy, address: "https://example.com/" + "x".repeat(200),
                                         state: "ok" }])
            FormsHarness.check(0, "ok", lengthy)
            FormsHarness.showAlerts([{ monitor: "Shop " + lengthy, state: "critical", message: lengthy }])
            waitForRendering(view)
            const shown = collect(view, "MonitorCard")[0]
            verify(named(shown, "Name").truncated)
            verify(named(shown, "Where").truncated)
            const line = named(shown, "Line")
            compare(line.lineCount, 2)
            verify(line.truncated)
            const list = named(view, "Alerts")
            waitForRendering(list)
            const alert = list.itemAtIndex(0)
            verify(named(alert, "Title").truncated)
            compare(named(alert, "Message").lineCount, 2)
            compare(shown.width, 310, "a card is 300 wide and its margin 10")
        }

        function test_outside_text_is_shown_as_plain_text() {
            const marked = "<b>Shop</b> &amp; <i>co</i>"
            FormsHarness.showMonitors([{ name: marked, group: marked, state: "ok" }])
            FormsHarness.check(0, "critical", marked)
            FormsHarness.showAlerts([{ monitor: marked, state: "critical", message: marked }])
            waitForRendering(view)
            const shown = collect(view, "MonitorCard")[0]
            compare(named(shown, "Name").text, marked)
            compare(named(shown, "Line").text, marked)
            const all = texts(view)
            verify(all.length > 15)
            for (const text of all) {
                compare(text.textFormat, Text.PlainText, (text.objectName || "a text") + " reads " + text.text)
            }
        }
    }
}
