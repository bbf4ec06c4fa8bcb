import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Testing

Item {
    width: 200
    height: 100

    Button {
        id: button
        text: "Check"
        enabled: CommandHarness.command.canExecute
        onClicked: CommandHarness.command.execute()
    }

    TestCase {
        name: "AsyncCommand"
        when: windowShown

        function test_buttonIsDisabledWhileItsCommandRuns() {
            const runs = CommandHarness.runs
            verify(button.enabled)

            mouseClick(button)
            compare(CommandHarness.runs, runs + 1)
            verify(CommandHarness.command.isRunning)
            verify(!button.enabled)

            mouseClick(button)
            compare(CommandHarness.runs, runs + 1, "a disabled button ran its command again")

            CommandHarness.finish()
            tryVerify(() => button.enabled)
            verify(!CommandHarness.command.isRunning)
        }
    }
}
