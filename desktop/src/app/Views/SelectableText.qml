import QtQuick
import QtQuick.Controls

// Plain text the user can select and copy but not change, wrapping at its width, with no frame or
// padding of its own.
TextArea {
    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    background: null
    padding: 0
    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0
    leftInset: 0
    rightInset: 0
    topInset: 0
    bottomInset: 0
}
