import QtQuick
import QtQuick.Controls.Universal

// Plain text the user can select and copy but not change, wrapping at its width, in the theme's
// text colours.
TextEdit {
    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    color: Universal.foreground
    selectionColor: Universal.accent
    selectedTextColor: "#FFFFFF"
}
