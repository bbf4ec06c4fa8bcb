import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common

// A window without a status bar: its notes show themselves, until a bar arrives.
Item {
    id: root
    width: 400
    height: 200

    Column {
        BusyNote {
            id: busy
            text: "Saving"
        }
        StatusNote {
            id: note
        }
    }

    Component {
        id: barComponent
        StatusBar {}
    }

    TestCase {
        name: "NotesWithoutBar"
        when: windowShown

        function test_notesShowThemselvesUntilABarArrives() {
            verify(findChild(busy, "Body").visible)
            verify(findChild(busy, "Note").visible)
            verify(!note.visible, "a status note without text showed itself")
            note.text = "Saved."
            verify(note.visible)
            note.text = "\t"
            verify(!note.visible)

            const bar = createTemporaryObject(barComponent, root)
            verify(bar !== null)
            verify(!findChild(busy, "Body").visible, "the busy note kept its body beside a status bar")
            note.text = "Saved again."
            verify(!note.visible, "a status note showed itself beside a status bar")
            compare(findChild(bar, "MessageText").text, "Saved again.")
            compare(findChild(bar, "DoingText").text, "Saving")
        }
    }
}
