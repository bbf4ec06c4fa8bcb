import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing

// The monitor page's frame, fixed band and latest check over real page models whose checks come
// from a scripted probe: what each element shows, when it shows, and that the page follows its model.
Item {
    id: root
    width: 900
    height: 700

    MonitorView {
        id: view
        anchors.fill: parent
    }

    TestCase {
        name: "MonitorView"
        when: windowShown

        function named(objectName) {
            const found = findChild(view, objectName)
            verify(found, "no " + objectName)
            return found
        }

        // The text shown inside a tag.
        function tagText(tag) {
            const text = findChild(tag, "TagText")
            verify(text, "the tag holds no text")
            return text.text
        }

        // Gives the page to the view, and waits until it shows.
        function show(hasStore) {
            const page = MonitorPageHarness.page(hasStore)
            view.model = page
            waitForRendering(view)
            return page
        }

        // Clicks "Check now" and waits until the page's check has ended.
        function checkNow(page) {
            const button = named("CheckNow")
            verify(button.enabled)
            mouseClick(button)
            tryVerify(() => !page.isBusy && !page.checkNowCommand.isRunning)
            waitForRendering(view)
        }

        function cleanup() {
            MonitorPageHarness.release()
            view.model = null
            root.width = 900
            root.height = 700
        }

        function test_header_shows_the_monitor() {
            const page = show(true)
            compare(named("MonitorName").text, "web")
            compare(named("MonitorName").text, page.name)
            verify(page.kind.length > 0)
            compare(tagText(named("KindTag")), page.kind)
            compare(named("Where").text, page.where)
            verify(page.where.length > 0)
            compare(named("Schedule").text, "Checked every minute, 30 seconds timeout, slow past 2,000 ms")
            // Nothing checked yet: the state tag has no state colour.
            compare(named("StateTag").stateClass, "")
            compare(tagText(named("StateTag")), page.stateText)
        }

        function test_state_tag_follows_the_monitor_state() {
            const page = show(false)
            MonitorPageHarness.answer({ state: "warning", summary: "Slow." })
            checkNow(page)
            compare(named("StateTag").stateClass, "warning")
            compare(tagText(named("StateTag")), page.stateText)
            MonitorPageHarness.answer({ state: "ok", summary: "Answered 200 OK." })
            checkNow(page)
            compare(named("StateTag").stateClass, "ok")
        }

        function test_buttons_data() {
            return [
                { tag: "with a history store", hasStore: true, readAgain: true },
                { tag: "without a history store", hasStore: false, readAgain: false }
            ]
        }

        function test_buttons(data) {
            show(data.hasStore)
            const readAgain = named("ReadAgain")
            const checkButton = named("CheckNow")
            compare(readAgain.visible, data.readAgain)
            compare(readAgain.text, "Read again")
            compare(findChild(readAgain, "ToolTip").text, "Read the checks and the ondrel from the history store again")
            verify(checkButton.visible)
            verify(checkButton.enabled)
            verify(checkButton.highlighted)
            compare(checkButton.text, "Check now")
            compare(findChild(checkButton, "ToolTip").text, "Check the monitor from this computer now (Ctrl+R)")
            if (data.readAgain) {
                verify(readAgain.enabled)
                // The two buttons sit at the right of the header, "Read again" first.
                verify(readAgain.x < checkButton.x)
            }
        }

        function test_never_checked_shows_the_note_until_the_first_check() {
            const page = show(false)
            const note = named("NotChecked")
            const card = named("LatestCard")
            verify(note.visible)
            verify(!card.visible)
            compare(note.text, "Not checked yet. Check now checks it from this computer; the collector keeps every check when the project has a history store.")
            compare(named("LatestHeading").text, "LATEST CHECK")

            MonitorPageHarness.answer({ state: "ok", summary: "Answered 200 OK.", responseMs: 250 })
            checkNow(page)
            verify(!note.visible)
            verify(card.visible)
            compare(named("LatestSummary").text, "Answered 200 OK.")
            compare(named("LatestTag").stateClass, "ok")
            compare(tagText(named("LatestTag")), page.latest.stateText)
            compare(named("LatestWhen").text, page.latest.when)
            verify(named("LatestWhen").text.length > 0)
            verify(named("LatestResponse").visible)
            compare(named("LatestResponse").text, page.latest.response)
            compare(named("LatestFrom").text, "Checked from here")
        }

        function test_the_card_follows_each_new_check() {
            const page = show(false)
            MonitorPageHarness.answer({ state: "ok", summary: "Answered 200 OK.", responseMs: 250,
                                        details: [{ name: "Status", value: "200 OK" }] })
            checkNow(page)
            MonitorPageHarness.answer({ state: "critical", summary: "No answer.", error: "Connection refused." })
            checkNow(page)
            compare(named("LatestSummary").text, "No answer.")
            compare(named("LatestTag").stateClass, "critical")
            verify(!named("LatestResponse").visible)
            verify(named("LatestError").visible)
            compare(named("LatestError").text, "Connection refused.")
            verify(!named("LatestDetails").visible)
        }

        function test_figures_show_only_what_the_check_has_data() {
            return [
                { tag: "neither", check: { state: "ok", summary: "Up." }, response: false, expiry: false },
                { tag: "response only", check: { state: "ok", summary: "Up.", responseMs: 120 },
                  response: true, expiry: false },
                { tag: "both", check: { state: "ok", summary: "Up.", responseMs: 120, daysLeft: 40 },
                  response: true, expiry: true }
            ]
        }

        function test_figures_show_only_what_the_check_has(data) {
            const page = show(false)
            MonitorPageHarness.answer(data.check)
            checkNow(page)
            const response = named("LatestResponse")
            const expiry = named("LatestExpiry")
            const place = named("LatestFrom")
            compare(response.visible, data.response)
            compare(expiry.visible, data.expiry)
            if (data.response) compare(response.text, page.latest.response)
            if (data.expiry) {
                compare(expiry.text, page.latest.expiry)
                verify(expiry.text.length > 0)
            }
            verify(place.visible)
            compare(place.text, "Checked from here")
            // Hidden figures take no room: with neither, the place starts the row.
            if (!data.response && !data.expiry) compare(place.x, 0)
            else verify(place.x > 0)
        }

        function test_check_error_line_data() {
            return [
                { tag: "no error", check: { state: "ok", summary: "Up." }, shown: false },
                { tag: "white space", check: { state: "critical", summary: "Down.", error: "  \t " }, shown: false },
                { tag: "an error", check: { state: "critical", summary: "Down.", error: "Timed out." }, shown: true }
            ]
        }

        function test_check_error_line(data) {
            const page = show(false)
            MonitorPageHarness.answer(data.check)
            checkNow(page)
            const error = named("LatestError")
            compare(error.visible, data.shown)
            compare(error.visible, page.latest.hasError)
            if (data.shown) compare(error.text, data.check.error)
        }

        function test_details_list_data() {
            return [
                { tag: "none", details: undefined },
                { tag: "two", details: [{ name: "Status", value: "200 OK" }, { name: "Server", value: "nginx" }] }
            ]
        }

        function test_details_list(data) {
            const page = show(false)
            const check = { state: "ok", summary: "Up." }
            if (data.details) check.details = data.details
            MonitorPageHarness.answer(check)
            checkNow(page)
            const list = named("LatestDetails")
            compare(list.visible, data.details !== undefined)
            compare(list.visible, page.latest.hasDetails)
            if (!data.details) return
            const names = []
            const values = []
            for (let i = 0; i < list.children.length; ++i) {
                const row = list.children[i]
                const name = findChild(row, "Name")
                if (!name) continue
                names.push(name.text)
                values.push(findChild(row, "Value").text)
            }
            compare(names, ["Status", "Server"])
            compare(values, ["200 OK", "nginx"])
        }

        function test_busy_note_follows_the_model() {
            const page = show(true)
            const note = named("BusyNote")
            verify(!note.visible)
            MonitorPageHarness.hold()
            MonitorPageHarness.answer({ state: "ok", summary: "Up." })
            mouseClick(named("CheckNow"))
            tryVerify(() => page.isBusy)
            verify(note.visible)
            compare(note.text, "Checking web")
            compare(findChild(note, "Note").text, "Checking web")
            verify(!named("CheckNow").enabled)
            verify(!named("ReadAgain").enabled)
            MonitorPageHarness.release()
            tryVerify(() => !page.isBusy)
            verify(!note.visible)
            verify(named("CheckNow").enabled)
            verify(named("ReadAgain").enabled)
        }

        function test_error_line_shows_while_the_error_is_not_null() {
            const page = show(false)
            const error = named("Error")
            // A new page has no error: null hides the line.
            verify(!page.hasError)
            verify(!error.visible)

            // An empty error still shows the (empty) line.
            MonitorPageHarness.fail("")
            checkNow(page)
            verify(page.hasError)
            compare(page.error, "")
            verify(error.visible)
            compare(error.text, "")

            MonitorPageHarness.fail("The probe broke.")
            checkNow(page)
            verify(error.visible)
            compare(error.text, "The probe broke.")

            // A check that is not fine is worded on the error line.
            MonitorPageHarness.answer({ state: "failed", summary: "No probe." })
            checkNow(page)
            compare(error.text, "web is failed: No probe.")

            // A fine check clears the error and says so in the message.
            MonitorPageHarness.answer({ state: "ok", summary: "Answered 200 OK." })
            checkNow(page)
            verify(!page.hasError)
            verify(!error.visible)
            const message = named("Message")
            verify(message.visible)
            compare(message.text, "web is fine: Answered 200 OK.")
        }

        function test_message_line_hides_without_a_message() {
            show(false)
            verify(!named("Message").visible)
        }

        function test_outside_text_is_plain() {
            const page = show(false)
            MonitorPageHarness.answer({ state: "critical", summary: "<b>Down</b>", error: "<i>refused</i>",
                                        details: [{ name: "<u>Status</u>", value: "<s>500</s>" }] })
            checkNow(page)
            for (const name of ["MonitorName", "Where", "Schedule", "Error", "Message", "LatestSummary",
                                "LatestWhen", "LatestResponse", "LatestExpiry", "LatestFrom", "LatestError"]) {
                compare(named(name).textFormat, Text.PlainText, name)
            }
            compare(named("LatestSummary").text, "<b>Down</b>")
            compare(named("LatestError").text, "<i>refused</i>")
            compare(tagText(named("KindTag")), page.kind)
            compare(findChild(named("KindTag"), "TagText").textFormat, Text.PlainText)
        }

        function test_the_page_shows_whatever_model_it_is_given() {
            const checked = show(false)
            MonitorPageHarness.answer({ state: "ok", summary: "Answered 200 OK." })
            checkNow(checked)
            const fresh = show(true)
            verify(named("NotChecked").visible)
            verify(!named("LatestCard").visible)
            verify(named("ReadAgain").visible)
            view.model = checked
            waitForRendering(view)
            verify(!named("NotChecked").visible)
            verify(named("LatestCard").visible)
            verify(!named("ReadAgain").visible)
            compare(named("LatestSummary").text, "Answered 200 OK.")
            verify(fresh !== checked)
        }

        function test_no_model_shows_an_empty_page_without_complaint() {
            failOnWarning(/./)
            const page = show(false)
            MonitorPageHarness.answer({ state: "ok", summary: "Up." })
            checkNow(page)
            view.model = null
            waitForRendering(view)
            compare(named("MonitorName").text, "")
            verify(!named("LatestCard").visible)
            verify(!named("NotChecked").visible)
            verify(!named("CheckNow").enabled)
            view.model = page
            waitForRendering(view)
            compare(named("MonitorName").text, "web")
        }

        function test_body_scrolls_vertically_only() {
            show(false)
            const body = named("Body")
            compare(body.flickableDirection, Flickable.VerticalFlick)
            compare(body.contentWidth, body.width)
            compare(named("BodyScrollBar").policy,
                    body.contentHeight > body.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded)
        }

        // The part of the item that lies inside the body's view, in the view's coordinates.
        function inView(item) {
            const body = named("Body")
            const at = item.mapToItem(body, 0, 0)
            return at.y >= -0.5 && at.y + item.height <= body.height + 0.5
        }

        function test_a_check_keeps_the_latest_check_in_view_data() {
            return [
                { tag: "Check now, without a store", hasStore: false },
                { tag: "Check now, with a store", hasStore: true }
            ]
        }

        // The first check of a page whose body is taller than its room: the list gains its first
        // row below the sections, and the page must not scroll to it.
        function test_a_check_keeps_the_latest_check_in_view(data) {
            root.height = 420
            const page = show(data.hasStore)
            const body = named("Body")
            tryVerify(() => body.contentHeight > body.height, 5000, "the page fits its room")
            verify(body.atYBeginning)
            MonitorPageHarness.answer({ state: "ok", summary: "Answered 200 OK.", responseMs: 120 })
            checkNow(page)
            compare(body.count, 1)
            wait(50)
            waitForRendering(view)
            verify(body.atYBeginning, "the page scrolled to " + body.contentY + " from " + body.originY)
            verify(inView(named("LatestHeading")), "LATEST CHECK is out of view")
            verify(inView(named("LatestCard")), "the latest check's card is out of view")
        }

        function test_a_page_opens_at_its_top() {
            root.height = 420
            const first = show(false)
            MonitorPageHarness.answer({ state: "ok", summary: "Answered 200 OK.", responseMs: 120 })
            checkNow(first)
            const body = named("Body")
            body.positionViewAtEnd()
            waitForRendering(view)
            verify(!body.atYBeginning)
            show(false)
            tryVerify(() => body.atYBeginning, 5000, "the page opened at " + body.contentY)
            verify(inView(named("LatestHeading")))
        }

        function test_a_scrolled_page_stays_where_the_user_left_it_data() {
            return [{ tag: "dragged", wheel: false }, { tag: "wheel", wheel: true }]
        }

        function test_a_scrolled_page_stays_where_the_user_left_it(data) {
            root.height = 420
            const page = show(false)
            const body = named("Body")
            MonitorPageHarness.answer({ state: "ok", summary: "Answered 200 OK.", responseMs: 120 })
            checkNow(page)
            if (data.wheel) {
                mouseWheel(body, body.width / 2, body.height / 2, 0, -360)
            } else {
                mouseDrag(body, body.width / 2, body.height - 10, 0, -(body.height - 40))
            }
            tryVerify(() => !body.moving && !body.atYBeginning, 5000, "the body did not scroll")
            wait(100)
            verify(!body.atYBeginning, "the scrolled body went back to its top")
            MonitorPageHarness.answer({ state: "ok", summary: "Answered 200 OK.", responseMs: 110 })
            checkNow(page)
            wait(100)
            verify(!body.atYBeginning, "a check moved the scrolled page to its top")
        }

        // The rows, the sections and the cards end short of the body's scroll bar.
        function test_the_scroll_bar_stands_beside_the_content() {
            root.height = 420
            const page = show(false)
            MonitorPageHarness.answer({ state: "ok", summary: "Answered 200 OK.", responseMs: 120 })
            checkNow(page)
            const body = named("Body")
            const bar = named("BodyScrollBar")
            tryVerify(() => bar.visible && bar.width > 0 && body.contentHeight > body.height)
            const barLeft = bar.mapToItem(body, 0, 0).x
            for (const name of ["LatestCard", "LastMonth", "CheckTitles"]) {
                const item = named(name)
                const right = item.mapToItem(body, item.width, 0).x
                verify(right <= barLeft + 0.5, name + " ends at " + right + " under the bar at " + barLeft)
            }
            body.forceLayout()
            const row = body.itemAtIndex(0)
            verify(row, "the check's row is not made")
            verify(row.mapToItem(body, row.width, 0).x <= barLeft + 0.5, "the row runs under the bar")
        }

        // A time as long as the locale writes one (here "28 Dec 2026 23:59:59") fits its column.
        function test_the_time_of_a_check_never_runs_into_the_next_column() {
            const page = show(false)
            MonitorPageHarness.answer({ state: "ok", summary: "Answered 200 OK.", responseMs: 448 })
            checkNow(page)
            const body = named("Body")
            body.forceLayout()
            const row = body.itemAtIndex(0)
            verify(row, "the check's row is not made")
            const when = findChild(row, "When")
            const took = findChild(row, "Response")
            verify(when.text.length > 0)
            verify(!when.truncated, "the time " + when.text + " is cut")
            verify(when.implicitWidth <= when.width, when.text + " needs " + when.implicitWidth + " of " + when.width)
            verify(when.x + when.width <= took.x, "WHEN ends at " + (when.x + when.width) + " past TOOK at " + took.x)
            compare(findChild(view, "WhenTitle").width, when.width)
        }

        function test_a_narrow_page_keeps_its_name_and_commands_data() {
            return [
                { tag: "a small window with the assistant docked", width: 276 },
                { tag: "a larger window with the assistant docked", width: 516 },
                { tag: "no dock", width: 900 }
            ]
        }

        // Nothing is drawn over anything else, and Check now stays inside the page.
        function test_a_narrow_page_keeps_its_name_and_commands(data) {
            root.width = data.width
            root.height = 700
            show(true)
            tryCompare(view, "width", data.width)
            waitForRendering(view)
            const name = named("MonitorName")
            verify(name.width >= Math.min(name.implicitWidth, 60), "the name has " + name.width)
            for (const button of [named("CheckNow"), named("ReadAgain")]) {
                const box = button.mapToItem(view, 0, 0, button.width, button.height)
                verify(box.x >= -0.5 && box.x + box.width <= data.width + 0.5,
                       button.text + " is outside the page at " + box.x)
                const tag = named("StateTag")
                const tagBox = tag.mapToItem(view, 0, 0, tag.width, tag.height)
                verify(!overlaps(box, tagBox), button.text + " lies over the state tag")
            }
            const chartNote = named("NoResponseChart")
            verify(chartNote.visible)
            const noteBox = chartNote.mapToItem(view, 0, 0, chartNote.width, chartNote.height)
            for (const card of [named("LastDay"), named("LastMonth")]) {
                const cardBox = card.mapToItem(view, 0, 0, card.width, card.height)
                verify(!overlaps(noteBox, cardBox), "the chart's note lies over " + card.objectName)
                verify(cardBox.x + cardBox.width <= data.width + 0.5, card.objectName + " sticks out")
            }
            verify(chartNote.implicitWidth <= chartNote.width + 0.5 || chartNote.lineCount > 1,
                   "the chart's note runs out of its card")
        }

        function overlaps(a, b) {
            return a.x < b.x + b.width - 0.5 && b.x < a.x + a.width - 0.5 && a.y < b.y + b.height - 0.5
                   && b.y < a.y + a.height - 0.5
        }
    }
}
