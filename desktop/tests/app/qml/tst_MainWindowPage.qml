import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing

// The monitor page inside the main window, laid out as a user sees it: a long name gives way to the
// tags and the buttons at every width down to the window's minimum, and the first check that
// arrives while the page is open is laid out like any later one.
TestCase {
    id: test
    name: "MainWindowPage"
    when: windowShown

    // 120 characters.
    readonly property string longName: "The shop's checkout service behind the load balancer in the "
                                        + "second data centre, watched for the payment team on call 24h"

    property var window: null
    property var model: null

    Component {
        id: windowComponent

        MainWindow {}
    }

    function init() {
        compare(longName.length, 120)
        model = MainWindowHarness.open([{ file: "shop.ondrel.json", name: "Shop", monitors: [longName, "web"] }])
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

    function named(name) {
        const found = findChild(part("PageHost").item, name)
        verify(found !== null, "the page has no " + name)
        return found
    }

    // Opens the page of the monitor at the index of the list, as a click on its row does.
    function openPage(index) {
        const list = part("MonitorList")
        list.forceLayout()
        tryVerify(() => list.itemAtIndex(index) !== null)
        mouseClick(list.itemAtIndex(index))
        tryVerify(() => part("PageHost").item !== null)
        waitForRendering(window.contentItem)
    }

    // The item's left and right edges in the window.
    function span(item) {
        const at = item.mapToItem(window.contentItem, 0, 0)
        return { left: at.x, right: at.x + item.width }
    }

    function verifyInside(name, item, right) {
        verify(item.visible, name + " is hidden")
        const edges = span(item)
        verify(item.width > 0, name + " has no width")
        verify(edges.right <= right + 0.5, name + " ends at " + edges.right + ", past " + right)
    }

    function test_a_long_name_is_cut_and_the_tags_and_buttons_stay_in_view_data() {
        return [
            { tag: "at the minimum width", width: 1040 },
            { tag: "at the first width", width: 1320 },
            { tag: "wide", width: 1700 }
        ]
    }

    function test_a_long_name_is_cut_and_the_tags_and_buttons_stay_in_view(data) {
        window.width = data.width
        compare(window.width, data.width)
        openPage(0)
        mouseClick(named("CheckNow"))
        tryVerify(() => model.current.hasLatest && !model.current.isBusy)
        waitForRendering(window.contentItem)

        const right = span(part("RightSide")).right
        verify(right <= window.width)
        const name = named("MonitorName")
        compare(name.text, longName)
        verify(name.truncated, "the long name was not cut")
        compare(name.elide, Text.ElideRight)
        compare(name.tip, longName)
        for (const element of ["KindTag", "StateTag", "CheckNow", "LatestCard", "LatestWhen"])
            verifyInside(element, named(element), right)
        // The tags follow the name.
        verify(span(named("KindTag")).left >= span(name).right)
        verify(span(named("StateTag")).left >= span(named("KindTag")).right)
    }

    function test_with_the_assistant_docked_the_name_and_check_now_stay_in_view_data() {
        return [
            { tag: "at the minimum width", width: 1040 },
            { tag: "between", width: 1160 },
            { tag: "at 1280", width: 1280 }
        ]
    }

    // The dock takes its room from the page, which lays its header and sections out in what is left.
    function test_with_the_assistant_docked_the_name_and_check_now_stay_in_view(data) {
        window.width = data.width
        compare(window.width, data.width)
        model.toggleAssistantCommand.execute()
        tryVerify(() => part("AssistantDock").visible && part("AssistantDock").width > 0)
        openPage(1)
        const page = span(part("RightSide"))
        verify(page.right <= span(part("AssistantDock")).left + 0.5, "the page runs under the dock")
        const name = named("MonitorName")
        compare(name.text, "web")
        verify(!name.truncated, "the short name was cut at " + name.width)
        for (const element of ["KindTag", "StateTag", "CheckNow"]) {
            verifyInside(element, named(element), page.right)
            verify(span(named(element)).left >= page.left - 0.5, element + " starts left of the page")
        }
        mouseClick(named("CheckNow"))
        tryVerify(() => model.current.hasLatest && !model.current.isBusy)
        waitForRendering(window.contentItem)
        verifyInside("LatestCard", named("LatestCard"), page.right)
        verifyInside("LastMonth", named("LastMonth"), page.right)
    }

    function test_a_short_name_is_whole_and_the_tags_follow_it() {
        openPage(1)
        const name = named("MonitorName")
        compare(name.text, "web")
        verify(!name.truncated, "a short name was cut")
        verify(name.width >= name.implicitWidth && name.width < name.implicitWidth + 1,
               "the name is " + name.width + " wide for " + name.implicitWidth)
        const gap = span(named("KindTag")).left - span(name).right
        verify(gap >= 9.5 && gap <= 10.5, "the kind tag lies " + gap + " after the name")
    }

    function test_the_first_check_on_an_open_page_is_laid_out_data() {
        return [
            { tag: "Check now", command: "check" },
            { tag: "Test project", command: "test" }
        ]
    }

    function test_the_first_check_on_an_open_page_is_laid_out(data) {
        openPage(1)
        verify(named("NotChecked").visible)
        verify(!named("LatestCard").visible)
        if (data.command === "check") mouseClick(named("CheckNow"))
        else model.testProjectCommand.execute()
        tryVerify(() => model.current.hasLatest && !model.isBusy && !model.current.isBusy)
        waitForRendering(window.contentItem)

        verify(named("LatestCard").visible)
        const tag = named("LatestTag")
        verify(findChild(tag, "TagText").text.length > 0)
        verify(tag.width >= tag.implicitWidth, "the state tag is " + tag.width + " wide of " + tag.implicitWidth)
        verify(span(named("LatestSummary")).left >= span(tag).right, "the summary lies over the state tag")
        const response = named("LatestResponse")
        const from = named("LatestFrom")
        verify(response.visible)
        compare(from.text, "Checked from here")
        verify(span(from).left >= span(response).right + 16 - 0.5,
               "the response time (" + span(response).left + " to " + span(response).right
               + ") and \"Checked from here\" (from " + span(from).left + ") overlap")
    }
}
