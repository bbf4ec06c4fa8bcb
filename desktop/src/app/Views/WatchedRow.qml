import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// One watched service or process of a host report (a HostRowViewModel): its state tag, the word
// `prefix` before its name (the name alone is the tooltip) and its value. Such a row is only ever
// running or not, so only the ok and critical colours apply; in any other state the tag is plain.
Control {
    id: root

    required property HostRowViewModel item
    // "Service " or "Process ".
    property string prefix

    topPadding: 1
    bottomPadding: 1

    contentItem: RowLayout {
        spacing: 10

        StateTag {
            objectName: "Tag"
            text: root.item.stateText
            ok: root.item.isOk
            critical: root.item.isCritical
            Layout.alignment: Qt.AlignVCenter
        }
        CutText {
            objectName: "Name"
            text: ShownText.line(root.prefix + root.item.name)
            tip: root.item.name
            font.pixelSize: 12
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
        Label {
            objectName: "Value"
            text: root.item.value
            textFormat: Text.PlainText
            color: WrenholdStyles.muted.foreground
            font.pixelSize: 12
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
