import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common

// A window with a status bar: its busy notes and status notes show in the bar.
Item {
    id: root
    width: 600
    height: 300

    property bool firstBusy: false
    property bool secondBusy: false

    Column {
        BusyNote {
            id: first
            visible: root.firstBusy
        }
        BusyNote {
            id: second
            visible: root.secondBusy
        }
        StatusNote {
            id: noteX
        }
        StatusNote {
            id: noteY
        }
    }

    StatusBar {
        id: bar
        anchors.bottom: parent.bottom
        width: parent.width

        Button {
            id: tool
            text: "Assistant"
        }
    }

    TestCase {
        name: "StatusBar"
        when: windowShown

        function init() {
            root.firstBusy = false
            root.secondBusy = false
            first.text = "Reading the history"
            second.text = "Checking all monitors"
            noteX.text = ""
            noteY.text = ""
        }

        function test_busyNotesShowInTheBarLatestFirst() {
            const progress = findChild(bar, "Bar")
            const doing = findChild(bar, "DoingText")
            verify(!progress.visible)
            compare(doing.text, "")

            root.firstBusy = true
            verify(progress.visible)
            compare(doing.text, "Reading the history")
            root.secondBusy = true
            compare(doing.text, "Checking all monitors")
            root.secondBusy = false
            compare(doing.text, "Reading the history")
            first.text = "  "
            compare(doing.text, "Working...")

            root.firstBusy = false
            verify(!progress.visible)
            compare(doing.text, "")
        }

        function test_busyNoteHidesItsOwnBodyForTheBar() {
            root.firstBusy = true
            verify(!findChild(first, "Body").visible)
            compare(first.implicitHeight, 0)
        }

        function test_theMessageBelongsToTheNoteThatSaidItLast() {
            const message = findChild(bar, "MessageText")
            noteX.text = "Saved."
            compare(message.text, "Saved.")
            noteY.text = " "
            compare(message.text, "Saved.")
            noteY.text = "Checked 4 monitors."
            compare(message.text, "Checked 4 monitors.")
            noteX.text = ""
            compare(message.text, "Checked 4 monitors.")
            verify(!noteY.visible, "a status note showed itself in a window with a bar")
            noteY.text = ""
            compare(message.text, "")
        }

        function test_messageTextIsShownAsPlainText() {
            const message = findChild(bar, "MessageText")
            noteX.text = "<b>server</b> said no"
            compare(message.textFormat, Text.PlainText)
            compare(message.text, "<b>server</b> said no")
        }

        function test_aCutMessageShowsWholeInItsTooltip() {
            const message = findChild(bar, "MessageText")
            const whole = "Saved <b>shop</b>. " + "Every monitor of the project was checked again. ".repeat(4)
            noteX.text = whole
            verify(message.truncated, "the message fits the bar, so nothing is cut")
            const tip = findChild(message, "ToolTip")
            mouseMove(message, message.width - 5, message.height / 2)
            tryCompare(tip, "visible", true)
            compare(tip.text, whole)
            compare(tip.contentItem.textFormat, Text.PlainText)
            verify(tip.width <= root.width, "the tooltip is wider than the window")
            mouseMove(root, 5, 5)
            tryCompare(tip, "visible", false)
        }

        function test_toolsShowAtTheBarsRightEnd() {
            verify(tool.visible)
            const right = tool.mapToItem(bar, tool.width, 0).x
            verify(right > bar.width - 20, "the tool ends at " + right + " of " + bar.width)
        }
    }
}
