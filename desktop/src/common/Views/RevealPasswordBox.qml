import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import Wrenhold.Common

// A text box for a password or another secret: each typed character shows as a bullet, until the
// user presses the box's "Show" button, which shows the text as typed until pressed again. The text
// cannot be copied out of the box while it is masked.
TextField {
    id: box

    // The style turns a focused box light; it keeps the window's theme.
    Universal.theme: WrenholdStyles.universalTheme
    readonly property bool revealed: revealButton.checked

    echoMode: revealed ? TextInput.Normal : TextInput.Password
    passwordCharacter: "\u2022"
    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    rightPadding: revealButton.width + 8

    Button {
        id: revealButton

        objectName: "RevealButton"
        anchors {
            right: parent.right
            rightMargin: 4
            verticalCenter: parent.verticalCenter
        }
        checkable: true
        flat: true
        // A click shows or hides the text and leaves the typing where it was.
        focusPolicy: Qt.NoFocus
        text: checked ? "Hide" : "Show"
        font.pixelSize: 12
        padding: 4
        leftPadding: 8
        rightPadding: 8
    }
}
