import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// One drive of a host report on the monitor page (a HostRowViewModel, an item of the page's
// drives): its state tag, its name and its free space. A drive is coloured ok, warning or
// critical, never broken.
Control {
    id: root

    required property HostRowViewModel item

    topPadding: 1
    bottomPadding: 1

    contentItem: RowLayout {
        spacing: 10

        StateTag {
            objectName: "Tag"
            text: root.item.stateText
            ok: root.item.isOk
            warning: root.item.isWarning
            critical: root.item.isCritical
            Layout.alignment: Qt.AlignVCenter
        }
        CutText {
            objectName: "Name"
            text: ShownText.line(root.item.name)
            tip: root.item.name
            font.pixelSize: 12
            Layout.preferredWidth: 90
            Layout.minimumWidth: 90
            Layout.maximumWidth: 90
            Layout.alignment: Qt.AlignVCenter
        }
        SelectableText {
            objectName: "Value"
            text: root.item.value
            font.pixelSize: 12
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
