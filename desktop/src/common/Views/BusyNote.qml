import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common

// Shows that work goes on: a progress bar and what is being done. Bind `visible` to the model's busy
// flag and `text` to its text of what is being done. While it shows, the window has the busy cursor;
// in a window with a status bar it hides its body for good and the bar shows its progress instead.
Item {
    id: root

    property string text

    implicitWidth: link.bodyHidden ? 0 : body.implicitWidth
    implicitHeight: link.bodyHidden ? 0 : body.implicitHeight

    BusyNoteLink {
        id: link
        window: root.Window.window
        shown: root.visible
        text: root.text
    }

    RowLayout {
        id: body
        objectName: "Body"
        anchors.fill: parent
        spacing: 10
        visible: !link.bodyHidden

        ProgressBar {
            indeterminate: true
            Layout.preferredWidth: 90
            Layout.minimumWidth: 0
            Layout.alignment: Qt.AlignVCenter
        }
        Label {
            objectName: "Note"
            text: ShownText.block(root.text)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: WrenholdStyles.muted.foreground
            visible: link.hasText
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
