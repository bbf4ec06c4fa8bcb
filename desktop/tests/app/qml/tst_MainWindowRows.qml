import QtQuick
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing

// The row templates of the main window's lists over a real main model: the state tag's colours
// for each state, the monitor row's fourth line, the alert row, and long texts cut with their full
// value in the tooltip.
TestCase {
    id: test
    name: "MainWindowRows"
    when: windowShown

    property var window: null
    property var model: null

    Component {
        id: windowComponent

        MainWindow {}
    }

    function init() {
        model = MainWindowHarness.open([{
            file: "states.ondrel.json",
            name: "States",
            monitors: ["M1 ok", "M2 warning", "M3 critical", "M4 failed",
                       "M5 none and a name far too long to fit in the left column of the main window"]
        }])
        window = createTemporaryObject(windowComponent, null,
                                       { viewModel: model, updates: MainWindowHarness.updates })
        window.show()
        tryVerify(() => window.visible)
    }

    function part(name) {
        const found = findChild(window.contentItem.parent, name)
        verify(found !== null, "the window has no " + name)
        return found
    }

    function monitorRow(index) {
        const list = part("MonitorList")
        list.forceLayout()
        const delegate = list.itemAtIndex(index)
        verify(delegate !== null, "no monitor row " + index)
        return delegate.contentItem
    }

    // Tab reaches the project and monitor lists; in a list the arrow keys move a framed row and
    // Enter opens it.
    function test_the_lists_take_the_keyboard() {
        window.requestActivate()
        tryVerify(() => window.active, 5000, "the window takes the keyboard")
        const projects = part("ProjectList")
        const monitors = part("MonitorList")
        let reachedProjects = false
        for (let step = 0; step < 60 && !monitors.activeFocus; ++step) {
            keyClick(Qt.Key_Tab)
            reachedProjects = reachedProjects || projects.activeFocus
        }
        verify(reachedProjects, "Tab reached the project list")
        verify(monitors.activeFocus, "Tab reached the monitor list")

        compare(monitors.currentIndex, 0)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        compare(monitors.currentIndex, 2)
        verify(model.selectedMonitor === null, "the arrows alone open nothing")
        const row = monitors.itemAtIndex(2)
        const frame = findChild(row, "KeyFrame")
        verify(frame.visible, "the keyboard's row wears its frame")
        compare(frame.width, row.width)
        compare(frame.height, row.height)
        verify(!findChild(monitors.itemAtIndex(0), "KeyFrame").visible)

        keyClick(Qt.Key_Return)
        tryVerify(() => model.selectedMonitor !== null && model.selectedMonitor.name === "M3 critical", 5000,
                  "Enter opened the row")
        verify(monitors.activeFocus, "the list keeps the keyboard")
    }

    function test_a_state_tag_has_the_colours_of_its_state_data() {
        return [
            { tag: "ok", index: 0, state: "ok", background: "#2E9E4F", text: "#FFFFFF" },
            { tag: "warning", index: 1, state: "warning", background: "#D9A300", text: "#000000" },
            { tag: "critical", index: 2, state: "critical", background: "#D64545", text: "#FFFFFF" },
            { tag: "failed", index: 3, state: "failed", background: "#8A2E2E", text: "#FFFFFF" },
            { tag: "none", index: 4, state: "", background: "#33000000", text: "" }
        ]
    }

    function test_a_state_tag_has_the_colours_of_its_state(data) {
        MainWindowHarness.check(data.index, data.state)
        const tag = findChild(monitorRow(data.index), "Tag")
        verify(Qt.colorEqual(findChild(tag, "Background").color, data.background),
               "background " + findChild(tag, "Background").color)
        if (data.text.length > 0)
            verify(Qt.colorEqual(findChild(tag, "TagText").color, data.text))
        compare(findChild(tag, "TagText").text, monitorRow(data.index).item.stateText)
        compare(tag.stateClass, data.state === "failed" ? "broken" : data.state)
    }

    function test_a_row_follows_its_model_as_a_check_arrives() {
        const row = monitorRow(0)
        const when = findChild(row, "When")
        compare(findChild(row, "Line").text, "Not checked yet")
        verify(!when.visible, "an unchecked row shows four lines")
        MainWindowHarness.check(0, "critical")
        verify(when.visible)
        compare(findChild(row, "Line").text, "No answer.")
        compare(findChild(row, "Tag").stateClass, "critical")
    }

    function test_long_texts_are_cut_and_given_whole_in_the_tooltip() {
        const name = findChild(monitorRow(4), "Name")
        compare(name.elide, Text.ElideRight)
        verify(name.truncated, "the long name was not cut")
        compare(name.textFormat, Text.PlainText)
        verify(name.tip.length > 0, "the name has no tooltip of the target")
        compare(name.tip, monitorRow(4).item.where)
        const line = findChild(monitorRow(4), "Line")
        compare(line.tip, line.text)
    }

    function test_an_alert_row_shows_its_title_message_and_state() {
        MainWindowHarness.addAlert("M1 ok", "warning", "<b>Slow</b> answers.")
        const list = part("AlertList")
        list.forceLayout()
        const row = list.itemAtIndex(0)
        verify(findChild(row, "Title").text.startsWith("M1 ok: "), findChild(row, "Title").text)
        compare(findChild(row, "Message").text, "<b>Slow</b> answers.")
        compare(findChild(row, "Message").textFormat, Text.PlainText)
        compare(findChild(row, "Message").tip, "<b>Slow</b> answers.")
        verify(findChild(row, "When").text.length > 0)
        const tag = findChild(row, "Tag")
        verify(Qt.colorEqual(findChild(tag, "Background").color, "#D9A300"))
    }

    function test_a_channel_row_shows_its_name_and_description() {
        MainWindowHarness.addChannel("Ops room")
        const list = part("ChannelList")
        list.forceLayout()
        const row = list.itemAtIndex(0).contentItem
        compare(findChild(row, "Name").text, "Ops room")
        verify(findChild(row, "Description").text.startsWith("Teams"), findChild(row, "Description").text)
    }
}
