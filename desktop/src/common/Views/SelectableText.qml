import QtQuick
import QtQuick.Controls.Universal

// Text a user can select and copy but not edit, in the theme's text colour. Plain text unless the
// form that uses it says otherwise; links in it are never followed.
TextEdit {
    readOnly: true
    selectByMouse: true
    persistentSelection: false
    activeFocusOnPress: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    color: Universal.foreground
    selectionColor: Universal.accent
    selectedTextColor: "white"
}
