import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing

// The monitor page's response time, availability, locations and checks sections over real page
// models whose checks come from a scripted probe and a scripted history store: which elements show
// with and without a store and locations, what they say when there is too little to chart, that the
// span choice goes both ways, and that the checks' column titles stand over their columns.
Item {
    id: root
    width: 900
    height: 700

    MonitorView {
        id: view
        anchors.fill: parent
    }

    TestCase {
        name: "MonitorHistorySections"
        when: windowShown

        function named(objectName) {
            const found = findChild(view, objectName)
            verify(found, "no " + objectName)
            return found
        }

        // The rows a column of rows holds, in order (the column also holds its repeater).
        function rowsOf(objectName) {
            const rows = []
            const column = named(objectName)
            for (let i = 0; i < column.children.length; ++i) {
                if (findChild(column.children[i], "When")) rows.push(column.children[i])
            }
            return rows
        }

        // The check rows the page's body has made, top to bottom: the body makes only the rows in or
        // near view, so a test scrolls the rows it wants into view first.
        function checkRows() {
            const body = named("Body")
            const rows = []
            for (let i = 0; i < body.contentItem.children.length; ++i) {
                const child = body.contentItem.children[i]
                if (child.item !== undefined && findChild(child, "When")) rows.push(child)
            }
            return rows.sort((a, b) => a.y - b.y)
        }

        // Scrolls the page's body so the item is near its top: the sections above push the checks
        // below the window. The body's content starts above zero, where its sections before the
        // rows are.
        function reveal(item) {
            const body = named("Body")
            const y = item.mapToItem(body.contentItem, 0, 0).y
            body.contentY = Math.max(body.originY, Math.min(y - 20, body.originY + body.contentHeight - body.height))
            wait(0)
        }

        function xOf(item) { return item.mapToItem(view, 0, 0).x }
        function yOf(item) { return item.mapToItem(view, 0, 0).y }

        function settle(page) {
            tryVerify(() => !page.isBusy && !page.readHistoryCommand.isRunning && !page.checkNowCommand.isRunning)
            wait(0)
        }

        // A page with a store that has read `stored`, or a page without one that made `here` (when
        // given) from this computer.
        function show(hasStore, stored, here) {
            const page = MonitorPageHarness.page(hasStore)
            view.model = page
            if (hasStore) {
                MonitorPageHarness.storeChecks(stored)
                verify(page.readHistoryCommand.canExecute)
                page.readHistoryCommand.execute()
            }
            if (here) {
                MonitorPageHarness.answer(here)
                page.checkNowCommand.execute()
            }
            settle(page)
            compare(page.hasError, false, page.error)
            return page
        }

        function cleanup() {
            MonitorPageHarness.release()
            view.model = null
            root.width = 900
        }

        function test_sections_data() {
            const twoPlaces = [
                { minutesAgo: 2, location: "Oslo", state: "ok", summary: "Answered 200 OK.", responseMs: 210 },
                { minutesAgo: 3, location: "Bergen", state: "critical", summary: "No answer." },
                { minutesAgo: 4, location: "oslo", state: "ok", summary: "Answered 200 OK.", responseMs: 190 }
            ]
            const onePlace = [
                { minutesAgo: 2, location: "Oslo", state: "ok", summary: "Answered 200 OK.", responseMs: 210 },
                { minutesAgo: 4, location: "Oslo", state: "ok", summary: "Answered 200 OK.", responseMs: 190 }
            ]
            return [
                { tag: "no store, nothing checked", hasStore: false, stored: [], here: null,
                  chart: false, note: "", day: "-", dayNote: "No history store", month: "-",
                  monthNote: "No history store", places: [], noStore: true, noChecks: false, rows: 0 },
                { tag: "no store, one check made here", hasStore: false, stored: [],
                  here: { state: "ok", summary: "Answered 200 OK.", responseMs: 250 },
                  chart: false, note: "1 check over 24 hours, from 250 ms to 250 ms, 250 ms last",
                  day: "100%", dayNote: "1 check, 0 down here", month: "-", monthNote: "No history store",
                  places: [], noStore: true, noChecks: false, rows: 1 },
                { tag: "a store without checks in the span", hasStore: true, stored: [], here: null,
                  chart: false, note: "", day: "-", dayNote: "No checks", month: "-", monthNote: "No checks",
                  places: [], noStore: false, noChecks: true, rows: 0 },
                { tag: "a store with checks from one place", hasStore: true, stored: onePlace, here: null,
                  chart: true, note: "2 checks over 24 hours, from 190 ms to 210 ms, 210 ms last",
                  day: "100%", dayNote: "2 checks, 0 down", month: "100%", monthNote: "2 checks, 0 down",
                  places: [], noStore: false, noChecks: false, rows: 2 },
                { tag: "a store with checks from two places", hasStore: true, stored: twoPlaces, here: null,
                  chart: true, note: "2 checks over 24 hours, from 190 ms to 210 ms, 210 ms last",
                  day: "66.67%", dayNote: "3 checks, 1 down", month: "66.67%", monthNote: "3 checks, 1 down",
                  places: ["Oslo", "Bergen"], noStore: false, noChecks: false, rows: 3 },
                { tag: "a store with checks without response times", hasStore: true,
                  stored: [{ minutesAgo: 5, state: "critical", summary: "No answer." }], here: null,
                  chart: false, note: "No response times yet.", day: "0%", dayNote: "1 check, 1 down",
                  month: "0%", monthNote: "1 check, 1 down", places: [], noStore: false, noChecks: false, rows: 1 }
            ]
        }

        function test_sections(data) {
            show(data.hasStore, data.stored, data.here)

            // RESPONSE TIME: always there; the chart needs two points, the note shows when it says something.
            verify(named("ResponseHeading").visible)
            compare(named("ResponseHeading").text, "RESPONSE TIME")
            compare(named("ResponseChart").visible, data.chart)
            compare(named("NoResponseChart").visible, !data.chart)
            compare(named("NoResponseChart").text, "No response times over these hours.")
            compare(named("ResponseNote").visible, data.note.length > 0)
            compare(named("ResponseNote").text, data.note)
            const day = named("LastDay")
            const month = named("LastMonth")
            compare(findChild(day, "Title").text, "LAST DAY")
            compare(findChild(day, "Value").text, data.day)
            compare(findChild(day, "Note").text, data.dayNote)
            compare(findChild(month, "Title").text, "LAST 30 DAYS")
            compare(findChild(month, "Value").text, data.month)
            compare(findChild(month, "Note").text, data.monthNote)

            // FROM EACH LOCATION: heading, note and rows only with checks from more than one place.
            const places = data.places.length > 0
            compare(named("LocationsHeading").visible, places)
            compare(named("LocationsNote").visible, places)
            if (places) {
                compare(named("LocationsHeading").text, "FROM EACH LOCATION")
                compare(named("LocationsNote").text, "The main collector judges the alerts with these: down from one place and up from another is a warning, down from every place is critical.")
            }
            compare(rowsOf("LocationRows").map(row => findChild(row, "From").text), data.places)

            // CHECKS: always there; each note as the model says; the titles only over rows.
            verify(named("ChecksHeading").visible)
            compare(named("ChecksHeading").text, "CHECKS")
            compare(named("NoStoreNote").visible, data.noStore)
            compare(named("NoStoreNote").text, "The project has no history store, so only checks run here show.")
            compare(named("NoChecksNote").visible, data.noChecks)
            compare(named("NoChecksNote").text, "No checks over these hours.")
            compare(named("CheckTitles").visible, data.rows > 0)
            reveal(named("ChecksHeading"))
            compare(checkRows().length, data.rows)
        }

        function test_sections_follow_the_latest_check_in_the_pages_order() {
            show(true, [
                { minutesAgo: 2, location: "Oslo", state: "ok", summary: "Up.", responseMs: 210 },
                { minutesAgo: 3, location: "Bergen", state: "ok", summary: "Up.", responseMs: 220 }
            ], null)
            const order = ["LatestHeading", "ResponseHeading", "ResponseCard", "LocationsHeading", "LocationsNote",
                           "LocationRows", "ChecksHeading", "CheckTitles"]
            for (let i = 1; i < order.length; ++i) {
                verify(yOf(named(order[i - 1])) < yOf(named(order[i])), order[i - 1] + " before " + order[i])
            }
            reveal(named("CheckTitles"))
            const rows = checkRows()
            compare(rows.length, 2)
            verify(yOf(named("CheckTitles")) < yOf(rows[0]), "CheckTitles before the checks")
            verify(yOf(rows[0]) < yOf(rows[1]), "the newest check first")
        }

        function test_check_titles_stand_over_their_columns_data() {
            return [
                { tag: "wide", width: 900 },
                { tag: "narrow", width: 560 }
            ]
        }

        function test_check_titles_stand_over_their_columns(data) {
            root.width = data.width
            show(true, [
                { minutesAgo: 2, location: "Oslo", state: "ok", summary: "Answered 200 OK.", responseMs: 210 },
                { minutesAgo: 3, state: "critical", summary: "No answer at all from the server over a long time." }
            ], null)
            reveal(named("CheckTitles"))
            const rows = checkRows()
            compare(rows.length, 2)
            const columns = [["WhenTitle", "When"], ["TookTitle", "Response"], ["FromTitle", "From"], ["FoundTitle", "Tag"]]
            for (const row of rows) {
                for (const [title, cell] of columns) {
                    compare(xOf(named(title)), xOf(findChild(row, cell)), title + " over " + cell)
                }
                compare(named("WhenTitle").width, findChild(row, "When").width)
                compare(named("TookTitle").width, findChild(row, "Response").width)
                compare(named("FromTitle").width, findChild(row, "From").width)
            }
            compare(named("WhenTitle").text, "WHEN")
            compare(named("TookTitle").text, "TOOK")
            compare(named("FromTitle").text, "FROM")
            compare(named("FoundTitle").text, "FOUND")
            // The cells of the newest check, first.
            verify(findChild(rows[0], "When").text.length > 0)
            compare(findChild(rows[0], "From").text, "Oslo")
            compare(findChild(rows[1], "From").text, "the collector")
            compare(findChild(rows[1], "Response").text, "")
            // The rows fill the section; the availability cards keep their width, and the cards of
            // the figures row are as tall as each other.
            compare(rows[0].width, named("Body").sectionsWidth)
            compare(named("LastDay").width, 150)
            compare(named("LastMonth").width, 150)
            verify(named("ResponseCard").width > 0)
            compare(named("LastDay").height, named("ResponseCard").height)
            compare(named("LastMonth").height, named("ResponseCard").height)
        }

        // A long span makes rows only for the checks in or near view, and scrolling to the end of the
        // table shows its last (oldest) check.
        function test_a_long_span_makes_only_the_rows_in_view() {
            const stored = []
            for (let i = 0; i < 2000; ++i) {
                stored.push({ minutesAgo: 2 + Math.floor(i / 2), state: "ok", summary: "Check " + i, responseMs: 200 })
            }
            show(true, stored, null)
            const body = named("Body")
            compare(body.count, 2000)
            reveal(named("CheckTitles"))
            const first = checkRows()
            verify(first.length > 0, "rows show under the titles")
            verify(first.length < 100, first.length + " rows made for 2,000 checks")
            compare(findChild(first[0], "Summary").text, "Check 0")

            body.positionViewAtIndex(body.count - 1, ListView.End)
            wait(0)
            const rows = checkRows()
            verify(rows.length < 100, rows.length + " rows made at the end of 2,000 checks")
            const last = rows[rows.length - 1]
            compare(findChild(last, "Summary").text, "Check 1999")
            const top = last.mapToItem(body, 0, 0).y
            verify(top >= 0 && top + last.height <= body.height, "the last check is in view")
        }

        function test_the_span_choice_goes_both_ways() {
            const page = show(true, [
                { minutesAgo: 2, state: "ok", summary: "Up.", responseMs: 210 },
                { minutesAgo: 3, state: "ok", summary: "Up.", responseMs: 220 }
            ], null)
            const box = named("ResponseHours")
            compare(box.count, 5)
            compare(box.currentIndex, 2)
            compare(box.currentText, "24 hours")

            // The user's choice reads the history of the new span.
            box.forceActiveFocus()
            keyClick(Qt.Key_Up)
            compare(box.currentIndex, 1)
            compare(page.historyHours, 1)
            settle(page)
            compare(named("ResponseNote").text, "2 checks over 6 hours, from 210 ms to 220 ms, 210 ms last")

            // A choice made elsewhere (the host charts' box) moves this one.
            page.historyHours = 3
            settle(page)
            compare(box.currentIndex, 3)
            compare(box.currentText, "7 days")
        }

        function test_outside_text_is_plain() {
            show(true, [
                { minutesAgo: 2, location: "<b>Oslo</b>", state: "ok", summary: "<i>Up</i>", responseMs: 210 },
                { minutesAgo: 3, location: "Bergen", state: "ok", summary: "Up.", responseMs: 220 }
            ], null)
            for (const name of ["ResponseNote", "NoResponseChart", "LocationsNote", "NoStoreNote", "NoChecksNote"]) {
                compare(named(name).textFormat, Text.PlainText, name)
            }
            for (const card of [named("LastDay"), named("LastMonth")]) {
                for (const part of ["Title", "Value", "Note"]) compare(findChild(card, part).textFormat, Text.PlainText)
            }
            const place = rowsOf("LocationRows")[0]
            compare(findChild(place, "From").text, "<b>Oslo</b>")
            compare(findChild(place, "From").textFormat, Text.PlainText)
            compare(findChild(place, "Summary").text, "<i>Up</i>")
            compare(findChild(place, "Summary").textFormat, Text.PlainText)
        }
    }
}
