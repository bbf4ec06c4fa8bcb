import QtQuick
import QtTest
import Wrenhold.Common
import Wrenhold.Testing

// The service window over a model whose state reads are counted: it reads the state when it opens
// and then on each tick of its 5-second timer, which runs only while it is open; its rows follow the
// state.
TestCase {
    id: test
    name: "ServiceWindow"
    when: windowShown

    Component {
        id: windowComponent

        ServiceWindow {}
    }

    function make(installed, running) {
        const window = createTemporaryObject(windowComponent, null,
                                             { model: ServiceHarness.open(installed, running) })
        verify(window !== null, "the service window was not made")
        return window
    }

    function part(window, name) {
        const found = findChild(window.contentItem, name)
        verify(found !== null, "the window has no " + name)
        return found
    }

    function test_the_window_is_titled_and_sized() {
        const window = make(false, false)
        compare(window.title, "Service")
        compare(window.width, 680)
        compare(window.height, 560)
        compare(window.minimumWidth, 520)
        compare(window.minimumHeight, 420)
    }

    function test_escape_closes_the_window() {
        const window = make(true, false)
        window.show()
        tryVerify(() => window.active, 5000, "the window did not take the keyboard")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !window.visible, 5000, "Escape left the window open")
    }

    function test_the_state_is_read_at_opening_and_every_tick_only_while_open() {
        const window = make(true, false)
        const timer = findChild(window, "ServiceRefreshTimer")
        verify(timer !== null, "the window has no refresh timer")
        compare(timer.interval, 5000)
        verify(!timer.running, "the timer runs before the window opens")
        compare(ServiceHarness.reads(), 0)

        window.show()
        tryVerify(() => ServiceHarness.reads() === 1, 5000, "opening did not read the state at once")
        verify(timer.running)
        compare(part(window, "ServiceState").text, "The service wrenhold-ondrel is stopped (dead).")
        // A tick, without waiting 5 seconds for it.
        timer.triggered()
        tryVerify(() => ServiceHarness.reads() === 2, 5000, "a tick did not read the state")

        window.close()
        tryVerify(() => !timer.running, 5000, "the timer runs on after the window closed")
        compare(ServiceHarness.reads(), 2, "closing read the state")

        window.show()
        tryVerify(() => ServiceHarness.reads() === 3, 5000, "opening again did not read the state")
        verify(timer.running)
    }

    function test_the_service_row_follows_the_state() {
        const data = [
            { installed: false, running: false, install: "Install service", row: false },
            { installed: true, running: false, install: "Install again", row: true },
            { installed: true, running: true, install: "Install again", row: true },
        ]
        for (const c of data) {
            const window = make(c.installed, c.running)
            window.show()
            tryCompare(part(window, "InstallButton"), "text", c.install)
            compare(part(window, "ServiceButtons").visible, c.row)
            if (c.row) {
                compare(part(window, "StartButton").visible, !c.running)
                compare(part(window, "StopButton").visible, c.running)
            }
            compare(part(window, "RunHereButton").visible, true)
            compare(part(window, "StopHereButton").visible, false)
            compare(part(window, "ServiceMessage").visible, false)
            compare(part(window, "ServiceError").visible, false)
            window.close()
        }
    }

    function test_an_action_without_a_project_shows_its_error() {
        const window = make(false, false)
        window.show()
        mouseClick(part(window, "InstallButton"))
        tryCompare(part(window, "ServiceError"), "text", "Pick a project first.")
        verify(part(window, "ServiceError").visible)
        verify(part(window, "InstallLine").text.indexOf("ondrel service install --project '<project file>' --name wrenhold-ondrel") > 0)
    }
}
