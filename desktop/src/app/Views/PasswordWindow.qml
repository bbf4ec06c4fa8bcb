import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// Asks for the password of a SQL login that a history store signs in with. OK with a password
// keeps the answer in the model and closes; OK with an empty box does nothing but put the typing
// back in the box. Cancel, Escape and the close box close with no answer. The box is emptied
// whenever the window closes, so the password does not stay in a hidden window.
DialogWindow {
    id: window

    required property PasswordWindowModel viewModel

    title: "SQL login password"
    width: 460

    onAccepted: {
        if (window.viewModel.accept(passwordBox.text, rememberBox.checked))
            window.close();
        else
            passwordBox.forceActiveFocus();
    }
    onClosing: passwordBox.clear()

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
        objectName: "Reason"
        Layout.fillWidth: true
        visible: window.viewModel.hasReason
        text: ShownText.block(window.viewModel.reason)
        textFormat: Text.PlainText
        wrapMode: WrenholdStyles.error.wrapMode
        color: WrenholdStyles.error.foreground
    }

    RevealPasswordBox {
        id: passwordBox

        objectName: "PasswordBox"
        Layout.fillWidth: true
        focus: true
        placeholderText: "Password"
    }

    CheckBox {
        id: rememberBox

        objectName: "RememberBox"
        text: "Remember it in the system's secure store"
    }

    Label {
        objectName: "Note"
        Layout.fillWidth: true
        text: "Wrenhold gives it to SQL Server only. Without Remember, it is kept until the app closes. It is never written to a file or log."
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: WrenholdStyles.muted.foreground
    }
}
