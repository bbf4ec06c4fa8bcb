import QtQuick
import QtQuick.Controls
import Wrenhold.Common

// The heading of one of the main window's lists ("PROJECTS", "MONITORS"), in the shared "column"
// class.
Label {
    textFormat: Text.PlainText
    color: WrenholdStyles.column.foreground
    font.pixelSize: WrenholdStyles.column.fontSize
    font.weight: WrenholdStyles.column.fontWeight
}
