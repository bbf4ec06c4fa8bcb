import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing

// Moves between the overview and the monitor pages as a user does, in a seeded random order over a
// project with a monitor of every kind: a click on an overview card or on a row of the monitor
// list, the overview, "Check now", "Test project", a re-read of the project and a new window width,
// with or without a frame drawn between them. After every step the right side shows what the model
// says is current.
TestCase {
    id: test
    name: "MainWindowSwitches"
    when: windowShown

    property var window: null
    property var model: null
    // The generator's state; a fixed start makes every run take the same steps.
    property int seed: 20261217

    Component {
        id: windowComponent

        MainWindow {}
    }

    // A number from 0 to count - 1 (a linear congruential generator's upper bits).
    function next(count) {
        seed = (Math.imul(seed, 1103515245) + 12345) & 0x7fffffff
        return (seed >>> 16) % count
    }

    function part(name) {
        const found = findChild(window.contentItem.parent, name)
        verify(found !== null, "the window has no " + name)
        return found
    }

    function page() {
        return part("PageHost").item
    }

    function init() {
        model = MainWindowHarness.open([{ file: "kinds.ondrel.json", name: "Every kind", everyKind: true }])
        window = createTemporaryObject(windowComponent, null,
                                       { viewModel: model, updates: MainWindowHarness.updates })
        window.show()
        tryVerify(() => window.visible && model.showsOverview)
        compare(model.monitors.count, 14)
    }

    function cleanup() {
        MainWindowHarness.letGo()
        tryVerify(() => !model.isBusy && (model.current === null || !model.current.isBusy), 10000)
    }

    // The overview's cards that lie inside the visible part of its list, in the lines the list
    // shows (not those it keeps for reuse).
    function visibleCards() {
        const groups = part("Groups")
        groups.forceLayout()
        const cards = []
        const look = (item) => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === "MonitorCard" && child.visible) {
                    const at = child.mapToItem(groups, 0, 0)
                    if (at.y >= 0 && at.y + child.height <= groups.height) cards.push(child)
                } else {
                    look(child)
                }
            }
        }
        for (let i = 0; i < groups.count; ++i) {
            const line = groups.itemAtIndex(i)
            if (!line) continue
            // A user clicks what a frame shows: the cards of a line made since the last frame
            // are put in their places first, as the next frame would.
            findChild(line, "Cards").forceLayout()
            look(line)
        }
        return cards
    }

    function clickCard() {
        if (!model.showsOverview) return false
        const cards = visibleCards()
        if (cards.length === 0) return false
        const card = cards[next(cards.length)]
        const name = card.row ? card.row.name : ""
        mouseClick(findChild(card, "Card"))
        verify(model.current !== null, "the card of " + name + " opened no page")
        compare(model.current.name, name)
        return true
    }

    function clickRow() {
        const list = part("MonitorList")
        const index = next(list.count)
        list.positionViewAtIndex(index, ListView.Contain)
        list.forceLayout()
        const row = list.itemAtIndex(index)
        verify(row !== null, "no monitor row " + index)
        mouseClick(row)
        verify(model.current !== null, "the row " + index + " opened no page")
        compare(model.current.name, row.item.name)
        return true
    }

    function showOverview() {
        if (!model.showOverviewCommand.canExecute) return false
        model.showOverviewCommand.execute()
        verify(model.showsOverview)
        return true
    }

    function checkNow() {
        const shown = page()
        if (!shown) return false
        const button = findChild(shown, "CheckNow")
        if (!button.enabled) return false
        mouseClick(button)
        return true
    }

    function testProject() {
        if (!model.testProjectCommand.canExecute) return false
        model.testProjectCommand.execute()
        return true
    }

    function resize() {
        window.width = window.minimumWidth + next(600)
        return true
    }

    function reread() {
        if (!model.refreshCommand.canExecute) return false
        model.refreshCommand.execute()
        return true
    }

    // What the right side shows matches the model: the overview, or the page of the current monitor.
    function verifyShown(step) {
        const shown = page()
        if (model.current === null) {
            verify(!shown, "step " + step + ": a page shows without a current monitor")
            compare(part("Overview").visible, model.showsOverview)
            return
        }
        verify(shown, "step " + step + ": no page shows for " + model.current.name)
        verify(shown.model === model.current, "step " + step + ": the page shows another monitor")
        compare(findChild(shown, "MonitorName").text, model.current.name)
    }

    function test_random_moves_between_the_overview_and_the_pages() {
        const steps = [clickCard, clickCard, clickRow, clickRow, showOverview, checkNow, testProject, reread, resize]
        let taken = 0
        for (let step = 0; step < 400; ++step) {
            if (steps[next(steps.length)]()) ++taken
            // Sometimes the next step comes before a frame is drawn, sometimes after.
            const pause = next(3)
            if (pause === 1) wait(0)
            else if (pause === 2) waitForRendering(window.contentItem, 20)
            verifyShown(step)
        }
        verify(taken > 200, "only " + taken + " steps could be taken")
    }
}
