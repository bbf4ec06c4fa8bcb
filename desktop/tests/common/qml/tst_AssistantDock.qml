import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import QtTest
import Wrenhold.Common
import Wrenhold.Testing

// The assistant dock in a window of a given width, beside main content that takes the rest: its
// width from the width file, fitted to the window; the drag of its handle within its bounds, stored
// when the drag ends; the pop-out window over the same model and the ways back to the dock.
TestCase {
    id: test
    name: "AssistantDock"
    when: windowShown

    Component {
        id: hostComponent

        Window {
            id: host

            property alias dock: dock
            property alias content: content
            property AssistantViewModel assistant: null
            property bool showDock: true

            width: 1600
            height: 700

            RowLayout {
                anchors.fill: parent
                spacing: 0

                Item {
                    id: content
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
                AssistantDock {
                    id: dock
                    assistant: host.assistant
                    visible: host.showDock
                    Layout.fillHeight: true
                }
            }
        }
    }

    function init() {
        DockHarness.forget()
    }

    // A shown window of that width holding a dock over a model.
    function open(width) {
        const host = createTemporaryObject(hostComponent, null,
                                           { width: width || 1600, assistant: DockHarness.newAssistant() })
        host.show()
        tryVerify(() => host.visible && host.dock.width > 0)
        waitForRendering(host.contentItem)
        return host
    }

    // The strip's width once the host's layout has caught up with it.
    function settled(host) {
        tryCompare(host.dock, "width", host.dock.implicitWidth)
        return host.dock.width
    }

    function part(dock, name) {
        const found = findChild(dock, name)
        verify(found !== null, "the dock has no " + name)
        return found
    }

    // Drags the handle by `by` units (negative: to the left) in steps of at most 25, without letting
    // go; gives where the pointer is, in the window's units.
    function dragHandle(dock, by) {
        const scene = dock.Window.contentItem
        const start = part(dock, "Handle").mapToItem(scene, 3, 100)
        mousePress(scene, start.x, start.y)
        let done = 0
        while (done !== by) {
            done += Math.max(-25, Math.min(25, by - done))
            mouseMove(scene, start.x + done, start.y, -1, Qt.LeftButton)
        }
        return Qt.point(start.x + done, start.y)
    }

    function drag(dock, by) {
        const at = dragHandle(dock, by)
        mouseRelease(dock.Window.contentItem, at.x, at.y)
    }

    function test_the_width_comes_from_the_file_data() {
        return [
            { tag: "no file", stored: undefined, width: 400 },
            { tag: "too narrow", stored: "250", width: 400 },
            { tag: "spaces around", stored: " 612.7 ", width: 612.7 },
            { tag: "exponent", stored: "1e3", width: 1000 },
            { tag: "thousands separator", stored: "1,000", width: 400 },
            { tag: "empty", stored: "", width: 400 }
        ]
    }

    function test_the_width_comes_from_the_file(data) {
        if (data.stored !== undefined)
            DockHarness.store(data.stored)
        const host = open(1600)
        fuzzyCompare(host.dock.implicitWidth, data.width, 0.001)
        compare(DockHarness.stored(), data.stored, "making the dock wrote the file")
    }

    function test_a_stored_width_is_fitted_to_the_window_data() {
        return [
            { tag: "1000 wide", window: 1000, width: 640 },
            { tag: "600 wide", window: 600, width: 300 },
            { tag: "wide enough", window: 1400, width: 900 }
        ]
    }

    function test_a_stored_width_is_fitted_to_the_window(data) {
        DockHarness.store("900")
        const host = open(data.window)
        compare(settled(host), data.width)
        compare(host.content.width, data.window - data.width)
        compare(DockHarness.stored(), "900", "fitting the width wrote the file")
    }

    function test_dragging_left_widens_and_the_release_stores_the_width() {
        const host = open(1000)
        compare(settled(host), 400)
        const at = dragHandle(host.dock, -100)
        compare(settled(host), 500)
        compare(host.content.width, 500)
        compare(DockHarness.stored(), undefined, "the file was written before the drag ended")
        mouseRelease(host.contentItem, at.x, at.y)
        compare(DockHarness.stored(), "500")
    }

    function test_dragging_stays_within_the_window_data() {
        return [
            { tag: "1000 wide, widening", window: 1000, by: -500, width: 640 },
            { tag: "1000 wide, narrowing", window: 1000, by: 300, width: 300 },
            { tag: "600 wide, widening", window: 600, by: -200, width: 300 },
            { tag: "860 wide, widening", window: 860, by: -150, width: 500 }
        ]
    }

    function test_dragging_stays_within_the_window(data) {
        const host = open(data.window)
        drag(host.dock, data.by)
        compare(settled(host), data.width)
        compare(DockHarness.stored(), String(data.width))
    }

    function test_a_narrower_window_later_leaves_the_width_alone() {
        const host = open(1200)
        drag(host.dock, -300)
        compare(settled(host), 700)
        host.width = 900
        tryCompare(host.content, "width", 200)
        compare(settled(host), 700)
    }

    function test_a_release_stores_halves_rounded_to_even() {
        const host = open(1600)
        host.dock.implicitWidth = 436.5
        drag(host.dock, 0)
        compare(DockHarness.stored(), "436")
        host.dock.implicitWidth = 437.5
        drag(host.dock, 0)
        compare(DockHarness.stored(), "438")
    }

    function test_pop_out_hides_the_strip_and_gives_its_room_to_the_content() {
        const host = open(1200)
        host.height = 900
        drag(host.dock, -50)
        compare(settled(host), 450)
        DockHarness.forget()
        mouseClick(part(part(host.dock, "Panel"), "PopOut"))
        const window = host.dock.popOutWindow
        verify(window !== null, "no window popped out")
        tryVerify(() => window.visible)
        verify(!part(host.dock, "Frame").visible)
        compare(settled(host), 0)
        compare(host.content.width, 1200)
        compare(window.title, "Wrenhold AI Assistant")
        compare(window.width, 520)
        compare(window.height, 720)
        compare(window.minimumWidth, 320)
        compare(window.minimumHeight, 400)
        compare(window.transientParent, host)
        compare(window.x, host.x + (1200 - 520) / 2)
        compare(window.y, host.y + (900 - 720) / 2)
        const panel = findChild(window.contentItem, "Panel")
        verify(panel.canDock)
        verify(!panel.canPopOut)
        verify(panel.assistant === host.assistant, "the window shows another model")
        compare(DockHarness.stored(), undefined, "popping out stored a width")
    }

    function test_docking_back_restores_the_width_data() {
        return [
            { tag: "the Dock button", dock: window => mouseClick(findChild(window.contentItem, "Dock")) },
            { tag: "the close box", dock: window => window.close() }
        ]
    }

    function test_docking_back_restores_the_width(data) {
        const host = open(1200)
        drag(host.dock, -150)
        host.dock.popOut()
        const window = host.dock.popOutWindow
        tryVerify(() => window.visible)
        data.dock(window)
        tryCompare(host.dock, "popOutWindow", null)
        verify(!window.visible)
        verify(part(host.dock, "Frame").visible)
        compare(settled(host), 550)
        compare(host.content.width, 650)
        compare(DockHarness.stored(), "550")
    }

    function test_pop_out_again_raises_the_open_window() {
        const host = open(1200)
        host.dock.popOut()
        const window = host.dock.popOutWindow
        tryVerify(() => window.visible)
        host.dock.popOut()
        verify(host.dock.popOutWindow === window, "a second window was made")
        verify(window.visible)
        compare(settled(host), 0)
        window.close()
        tryCompare(host.dock, "popOutWindow", null)
        compare(settled(host), 400)
    }

    function test_hiding_the_dock_closes_the_window_and_showing_it_shows_it_docked() {
        const host = open(1200)
        host.dock.popOut()
        const window = host.dock.popOutWindow
        tryVerify(() => window.visible)
        host.showDock = false
        tryCompare(host.dock, "popOutWindow", null)
        verify(!window.visible)
        host.showDock = true
        verify(part(host.dock, "Frame").visible)
        compare(settled(host), 400)
        tryCompare(host.content, "width", 800)
    }

    function test_a_dock_taken_out_of_its_window_closes_its_window() {
        const host = open(1200)
        host.dock.popOut()
        const window = host.dock.popOutWindow
        tryVerify(() => window.visible)
        host.dock.parent = null
        tryCompare(host.dock, "popOutWindow", null)
        verify(!window.visible)
    }

    function test_a_dock_that_goes_takes_its_window_with_it() {
        const host = open(1200)
        host.dock.popOut()
        tryVerify(() => host.dock.popOutWindow.visible)
        host.dock.destroy()
        tryVerify(() => DockHarness.shownTitles().indexOf("Wrenhold AI Assistant") < 0, 5000,
                  "the window stayed open after its dock went")
    }

    function test_a_new_model_goes_to_the_dock_but_not_to_an_open_window() {
        const host = open(1200)
        const first = host.assistant
        host.dock.popOut()
        const window = host.dock.popOutWindow
        tryVerify(() => window.visible)
        const second = DockHarness.newAssistant()
        host.assistant = second
        verify(part(host.dock, "Panel").assistant === second)
        verify(findChild(window.contentItem, "Panel").assistant === first)
        window.close()
    }

    function test_the_handle_shows_where_it_can_be_dragged() {
        const host = open(1200)
        const handle = part(host.dock, "Handle")
        compare(handle.width, 6)
        verify(Qt.colorEqual(handle.color, "#00FFFFFF"))
        mouseMove(handle, 3, 100)
        tryVerify(() => handle.hovered)
        verify(Qt.colorEqual(handle.color, WrenholdStyles.baseLow))
        mousePress(handle, 3, 100)
        verify(!Qt.colorEqual(handle.color, WrenholdStyles.baseLow))
        verify(handle.color.a > 0)
        mouseRelease(handle, 3, 100)
        compare(findChild(handle, "HandleArea").cursorShape, Qt.SizeHorCursor)
    }
}
