import QtQuick
import QtQuick.Controls
import Wrenhold.Common

// A window's message: bind `text` to the model's message. It shows itself only where its window has
// no status bar; otherwise the bar shows the message. A blank text clears the message only when this
// note said it.
Label {
    id: root

    textFormat: Text.PlainText
    visible: link.placed

    StatusNoteLink {
        id: link
        window: root.Window.window
        text: root.text
    }
}
