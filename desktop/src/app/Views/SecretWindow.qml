import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// Asks for one secret under the caller's heading and prompt. Save with a secret that is not blank
// keeps it in the model, as typed, and closes; Save with a blank box does nothing but put the typing
// back in the box; a secret the caller's check refuses stays typed, with the problem shown below. Cancel, Escape and the close box close with no secret. The box is emptied
// whenever the window closes, so the secret does not stay in a hidden window.
DialogWindow {
    id: window

    required property SecretWindowModel viewModel

    title: "Secret"
    width: 520
    acceptText: "Save"

    onAccepted: {
        if (window.viewModel.accept(secretBox.text))
            window.close();
        else
            secretBox.forceActiveFocus();
    }
    onClosing: secretBox.clear()

    Label {
        objectName: "Heading"
        Layout.fillWidth: true
        text: ShownText.block(window.viewModel.heading)
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: WrenholdStyles.heading.fontSize
        font.weight: WrenholdStyles.heading.fontWeight
    }

    RevealPasswordBox {
        id: secretBox

        objectName: "SecretBox"
        Layout.fillWidth: true
        focus: true
    }

    Label {
        objectName: "Prompt"
        Layout.fillWidth: true
        text: ShownText.block(window.viewModel.prompt)
        textFormat: Text.PlainText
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
