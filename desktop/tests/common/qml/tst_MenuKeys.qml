import QtQuick
import QtTest
import Wrenhold.Common
import Wrenhold.Testing

// A window that draws its menu itself gets the menu's key gestures through MenuKeys: a gesture runs
// its entry's command, and does nothing while the command cannot run or the entry is disabled.
Item {
    width: 200
    height: 100

    Window {
        id: window
        width: 200
        height: 100

        NativeMenu.menu: NativeMenu {
            NativeMenuItem {
                header: "Ondrel"
                menu: NativeMenu {
                    NativeMenuItem {
                        id: checkAll
                        header: "Check all now"
                        gesture: "F5"
                        command: CommandHarness.command
                    }
                }
            }
        }

        Component.onCompleted: MenuKeys.attach(window)
    }

    TestCase {
        name: "MenuKeys"
        when: windowShown

        function initTestCase() {
            window.show()
            window.requestActivate()
            tryVerify(() => window.active, 5000, "the menu's window never became active")
            // The activation settles in a later turn of the event loop; a key pressed in the
            // same turn is lost, as no person could press one.
            waitForRendering(window.contentItem)
        }

        function cleanup() {
            checkAll.isEnabled = true
            if (CommandHarness.command.isRunning) {
                CommandHarness.finish()
                tryVerify(() => !CommandHarness.command.isRunning)
            }
        }

        function test_a_gesture_runs_its_entrys_command() {
            const runs = CommandHarness.runs
            keyClick(Qt.Key_F5)
            compare(CommandHarness.runs, runs + 1)
        }

        function test_a_gesture_does_nothing_while_its_command_cannot_run() {
            const runs = CommandHarness.runs
            keyClick(Qt.Key_F5)
            verify(CommandHarness.command.isRunning)
            verify(!CommandHarness.command.canExecute)
            keyClick(Qt.Key_F5)
            compare(CommandHarness.runs, runs + 1, "the gesture ran a command that could not run")
            CommandHarness.finish()
            tryVerify(() => CommandHarness.command.canExecute)
            keyClick(Qt.Key_F5)
            compare(CommandHarness.runs, runs + 2, "the gesture stopped working after the run")
        }

        function test_a_gesture_of_a_disabled_entry_does_nothing() {
            const runs = CommandHarness.runs
            checkAll.isEnabled = false
            keyClick(Qt.Key_F5)
            compare(CommandHarness.runs, runs)
        }
    }
}
