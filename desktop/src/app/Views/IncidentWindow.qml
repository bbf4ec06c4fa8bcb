import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// Asks for what a status incident says: a title for a new incident, its state, and the note the
// status page shows. Save with what is required has the model write the note, Save disabled
// meanwhile, and closes once it is written; a write that fails shows its sentence below and keeps
// the typing. Without what is required, the problem shows below and the typing goes back to the box
// that is missing. Enter saves, but in
// the note box, where it starts a new line and Ctrl+Enter saves. Cancel, Escape and the close box close with no answer.
// The boxes take at most as many characters as the history store keeps, pasted text included.
DialogWindow {
    id: window

    required property IncidentWindowModel viewModel

    title: ShownText.line(window.viewModel.windowTitle)
    width: 520
    acceptText: "Save"
    acceptEnabled: !window.viewModel.saving

    onAccepted: {
        if (window.viewModel.accept(titleBox.text, stateBox.currentIndex, noteBox.text))
            return;
        if (window.viewModel.problemInTitle)
            titleBox.forceActiveFocus();
        else
            noteBox.forceActiveFocus();
    }

    Connections {
        target: window.viewModel

        function onSaved() {
            window.close();
        }
    }

    // Ctrl+Enter saves; a plain Enter goes on to the box, which starts a new line.
    function saveOnControl(event) {
        if (event.modifiers & Qt.ControlModifier)
            window.confirm();
        else
            event.accepted = false;
    }

    // Keeps a box's text within `limit`, where the cursor was or at the cut.
    function keepWithin(box, limit) {
        if (box.length <= limit)
            return;
        const at = box.cursorPosition;
        box.text = window.viewModel.cut(box.text, limit);
        box.cursorPosition = Math.min(at, box.length);
    }

    Label {
        objectName: "Heading"
        Layout.fillWidth: true
        text: ShownText.block(window.viewModel.heading)
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: WrenholdStyles.heading.fontSize
        font.weight: WrenholdStyles.heading.fontWeight
    }

    Label {
        objectName: "Detail"
        Layout.fillWidth: true
        visible: window.viewModel.hasDetail
        text: ShownText.block(window.viewModel.detail)
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: WrenholdStyles.muted.foreground
    }

    ColumnLayout {
        objectName: "TitlePanel"
        Layout.fillWidth: true
        spacing: 4
        visible: window.viewModel.asksTitle

        Label {
            text: "Title"
            font.pixelSize: 12
            color: WrenholdStyles.muted.foreground
        }
        TextField {
            id: titleBox

            // The style turns a focused box light; it keeps the window's theme.
            Universal.theme: WrenholdStyles.universalTheme
            objectName: "TitleBox"
            Layout.fillWidth: true
            focus: window.viewModel.asksTitle
            placeholderText: "Checkout is slow"
            onTextChanged: window.keepWithin(titleBox, window.viewModel.titleLimit)
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4

        Label {
            text: "State"
            font.pixelSize: 12
            color: WrenholdStyles.muted.foreground
        }
        PlainComboBox {
            id: stateBox

            objectName: "StateBox"
            Layout.minimumWidth: 200
            model: window.viewModel.states
            currentIndex: window.viewModel.firstState
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4

        RowLayout {
            Layout.fillWidth: true

            Label {
                text: "Note, as the status page shows it"
                font.pixelSize: 12
                color: WrenholdStyles.muted.foreground
                Layout.fillWidth: true
            }
            // Enter starts a new line in the note, so the note says how it is saved from there.
            Label {
                objectName: "NoteKeys"
                text: "Ctrl+Enter saves"
                font.pixelSize: 12
                color: WrenholdStyles.muted.foreground
            }
        }
        // The box grows with the note up to a few lines and scrolls after that, so a long note does
        // not push the buttons off the screen. The view is a focus scope: it holds the focus for
        // the box, which takes it within.
        ScrollView {
            focus: !window.viewModel.asksTitle
            Layout.fillWidth: true
            Layout.minimumHeight: 96
            Layout.preferredHeight: Math.min(Math.max(96, noteBox.implicitHeight), 220)

            TextArea {
                id: noteBox

                // The style turns a focused box light; it keeps the window's theme.
                Universal.theme: WrenholdStyles.universalTheme
                objectName: "NoteBox"
                focus: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                onTextChanged: window.keepWithin(noteBox, window.viewModel.noteLimit)
                // A note has no use for tab characters: Tab moves on, as in every other box.
                Keys.onTabPressed: noteBox.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: noteBox.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                Keys.onReturnPressed: event => window.saveOnControl(event)
                Keys.onEnterPressed: event => window.saveOnControl(event)
            }
        }
    }

    Label {
        Layout.fillWidth: true
        text: "Kept in the history store and shown on the status page. Never a password or a secret."
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: WrenholdStyles.muted.foreground
    }

    Label {
        objectName: "Problem"
        Layout.fillWidth: true
        visible: window.viewModel.hasProblem
        text: window.viewModel.problem
        textFormat: Text.PlainText
        wrapMode: WrenholdStyles.error.wrapMode
        font.pixelSize: 12
        color: WrenholdStyles.error.foreground
    }
}
