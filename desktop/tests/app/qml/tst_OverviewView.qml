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
        id: lineTemplate
        OverviewLine {
            width: 700
            slots: 3
            first: true
            last: true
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
            root.width = 1000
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

        // The lines the list has made for its lines in and near sight, top to bottom; the lines
        // it keeps for reuse are not among them.
        function linesShown() {
            const list = named(view, "Groups")
            list.forceLayout()
            const lines = []
            for (let i = 0; i < list.count; ++i) {
                const line = list.itemAtIndex(i)
                if (line) lines.push(line)
            }
            return lines
        }

        // The cards on show in these lines, left to right in each: a line hides the cards it has
        // no card model for.
        function cardsShown(lines) {
            const cards = []
            for (const line of lines) {
                // Put in their places as the next frame would.
                named(line, "Cards").forceLayout()
                const inLine = collect(line, "MonitorCard").filter(c => c.visible)
                inLine.sort((a, b) => a.x - b.x)
                cards.push(...inLine)
            }
            return cards
        }

        // The card of the monitor of that name.
        function card(name) {
            for (const each of cardsShown(linesShown())) {
                if (each.row && each.row.name === name) return each
            }
            fail("no card for " + name)
        }

        // Each group as its title ("-" for none) and its cards' monitors, read from the lines on
        // show top to bottom and each line's cards left to right.
        function groupsShown() {
            const groups = []
            for (const line of linesShown()) {
                const names = cardsShown([line]).map(c => c.row.name)
                if (line.first) {
                    const title = named(line, "Title")
                    groups.push({ title: title.visible ? title.text : "-", names: names })
                } else {
                    groups[groups.length - 1].names.push(...names)
                }
            }
            return groups.map(g => g.title + ": " + g.names.join(", "))
        }

        // The monitors of each line on show, left to right: "A B C".
        function lineNames() {
            return linesShown().map(line => cardsShown([line]).map(c => c.row.name).join(" "))
        }

        // Monitors "Monitor 0" to "Monitor <count - 1>" in four groups, every fourth in each.
        function manyMonitors(count) {
            const many = []
            for (let i = 0; i < count; ++i) many.push({ name: "Monitor " + i, group: "Group " + (i % 4), state: "ok" })
            return many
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
            verify(!named(linesShown()[0], "Title").visible, "an untitled group shows a title")
        }

        function test_a_group_title_shows_when_there_is_one_even_an_empty_one_data() {
            return [
                { tag: "none", title: null, shown: false },
                { tag: "empty", title: "", shown: true },
                { tag: "named", title: "Web", shown: true }
            ]
        }

        function test_a_group_title_shows_when_there_is_one_even_an_empty_one(data) {
            const group = FormsHarness.group(data.title, ["A", "B"])
            const line = createTemporaryObject(lineTemplate, root, { group: group, cards: group.cards })
            verify(line)
            const title = named(line, "Title")
            compare(title.visible, data.shown)
            if (data.shown) {
                compare(title.text, data.title)
                verify(title.height > 0, "the title line takes no room")
            }
            compare(cardsShown([line]).length, 2)
            compare(collect(line, "MonitorCard").length, 3, "a line keeps a card for each place")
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
            compare(named(shown, "Response").text, shown.card.response)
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

        function test_a_redraw_after_checks_keeps_the_cards_and_their_lines() {
            const before = card("Loose")
            const lines = linesShown()
            const line = lines[lines.length - 1]
            FormsHarness.check(3, "ok", "Answered 200 OK.")
            FormsHarness.showAgain()
            waitForRendering(view)
            const shown = card("Loose")
            compare(shown, before, "the card was made again")
            const after = linesShown()
            compare(after.length, lines.length)
            compare(after[after.length - 1], line, "the line was made again")
            compare(named(shown, "Response").text, "80 ms")
            compare(named(shown, "Tag").text, "fine")
            compare(named(shown, "Area").stateClass, "ok")
        }

        function test_a_new_width_reflows_the_cards() {
            FormsHarness.showMonitors(["A", "B", "C", "D", "E", "F", "G"].map(n => ({ name: n, group: "Web", state: "ok" })))
            const list = named(view, "Groups")
            compare(lineNames(), ["A B C", "D E F", "G"])
            compare(groupsShown(), ["Web: A, B, C, D, E, F, G"])
            root.width = 700
            tryCompare(list, "width", 700)
            compare(lineNames(), ["A B", "C D", "E F", "G"])
            compare(groupsShown(), ["Web: A, B, C, D, E, F, G"])
            for (const shown of cardsShown(linesShown())) {
                const right = shown.mapToItem(list, shown.width, 0).x
                verify(right <= list.width, shown.row.name + " sticks out at " + right)
            }
            root.width = 300
            tryCompare(list, "width", 300)
            // Narrower than a card: one card a line, more lines than are in sight.
            compare(list.count, 7)
            const narrow = lineNames()
            verify(narrow.length >= 3, narrow.length + " lines on show")
            compare(narrow, ["A", "B", "C", "D", "E", "F", "G"].slice(0, narrow.length))
            root.width = 1000
            tryCompare(list, "width", 1000)
            compare(lineNames(), ["A B C", "D E F", "G"])
        }

        function test_a_narrow_overview_puts_the_alerts_under_the_cards_data() {
            return [
                { tag: "wide", width: 1000, under: false },
                { tag: "too narrow for a card beside the alerts", width: 520, under: true },
                { tag: "narrower than a card", width: 276, under: true }
            ]
        }

        function test_a_narrow_overview_puts_the_alerts_under_the_cards(data) {
            FormsHarness.showAlerts([{ monitor: "Shop", state: "critical", message: "No answer." }])
            root.width = data.width
            const list = named(view, "Groups")
            const column = named(view, "AlertsColumn")
            tryVerify(() => Math.abs(list.width + (data.under ? 0 : 12 + column.width) - data.width) < 1, 5000,
                      "the columns do not share the width: " + list.width + " and " + column.width)
            waitForRendering(view)
            const cards = list.mapToItem(view, 0, 0, list.width, list.height)
            const alerts = column.mapToItem(view, 0, 0, column.width, column.height)
            verify(alerts.x >= cards.x + cards.width || alerts.y >= cards.y + cards.height,
                   "the alerts lie over the cards: " + JSON.stringify([cards, alerts]))
            compare(alerts.y >= cards.y + cards.height, data.under)
            verify(alerts.x + alerts.width <= data.width + 0.5, "the alerts stick out at " + (alerts.x + alerts.width))
            verify(alerts.y + alerts.height <= view.height + 0.5, "the alerts end below the page")
            const shown = cardsShown(linesShown())
            verify(shown.length > 0, "no card is shown")
            for (const card of shown) {
                const right = card.mapToItem(list, card.width, 0).x
                verify(right <= list.width + 0.5, card.row.name + " is cut off at " + right + " of " + list.width)
                verify(card.width >= Math.min(card.implicitWidth, list.width) - 0.5, card.row.name + " is " + card.width)
            }
        }

        function test_only_the_cards_in_sight_are_made() {
            FormsHarness.showMonitors(manyMonitors(2000))
            const list = named(view, "Groups")
            waitForRendering(view)
            // Three cards a line at this width: each group of 500 takes 167 lines.
            compare(list.count, 4 * 167)
            const made = () => collect(list, "MonitorCard").length
            verify(made() > 0 && made() <= 60, made() + " cards were made")
            list.positionViewAtIndex(300, ListView.Beginning)
            waitForRendering(view)
            verify(made() <= 60, made() + " cards were made after scrolling")
            const top = list.itemAtIndex(300)
            verify(top, "the line scrolled to is not made")
            // Line 300 is line 133 of the second group: its monitors 1 + 4 * (3 * 133 + k).
            compare(cardsShown([top]).map(c => c.row.name), ["Monitor 1597", "Monitor 1601", "Monitor 1605"])
        }

        function test_scrolling_to_the_end_shows_the_last_card_and_a_click_opens_it() {
            FormsHarness.showMonitors(manyMonitors(2000))
            const list = named(view, "Groups")
            list.positionViewAtEnd()
            waitForRendering(view)
            const names = lineNames()
            compare(names[names.length - 1], "Monitor 1995 Monitor 1999")
            const last = card("Monitor 1999")
            const at = last.mapToItem(list, 0, 0)
            verify(at.y >= 0 && at.y + last.height <= list.height + 0.5, "the last card is out of sight at " + at.y)
            const opened = FormsHarness.opened.length
            mouseClick(named(last, "Card"))
            compare(FormsHarness.opened.length, opened + 1)
            compare(FormsHarness.opened[opened], "Monitor 1999")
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
                { tag: "no alerts", alerts: [], column: true, note: true, lines: 0,
                  says: "No alerts in the last 24 hours." },
                { tag: "a store not read yet", alerts: "notRead", column: true, note: true, lines: 0,
                  says: "Not read yet: Refresh reads the alerts from the history store." },
                { tag: "a store that could not be read", alerts: "failed", column: true, note: true, lines: 0,
                  says: "The alerts could not be read; the error line says why." },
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
            if (data.note)
                compare(named(view, "NoAlerts").text, data.says)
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
            for (const shown of cardsShown(linesShown())) {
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
            const shown = cardsShown(linesShown())[0]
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
            const shown = cardsShown(linesShown())[0]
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
