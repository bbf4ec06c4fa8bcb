import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// One figure of a host report on the monitor page (a HostRowViewModel, an item of the page's
// figures): its name, the figure and a short note, in a card 170 wide whose border takes the
// figure's state colour. A figure is coloured ok, warning or critical, never broken.
Control {
    id: root

    required property HostRowViewModel item

    rightPadding: 10

    contentItem: StateArea {
        objectName: "Area"
        implicitWidth: 170
        ok: root.item.isOk
        warning: root.item.isWarning
        critical: root.item.isCritical

        ColumnLayout {
            width: parent.width
            spacing: 2

            Label {
                objectName: "Name"
                text: ShownText.line(root.item.name)
                textFormat: Text.PlainText
                color: WrenholdStyles.muted.foreground
                font.pixelSize: 11
                Layout.fillWidth: true
            }
            Label {
                objectName: "Value"
                text: ShownText.line(root.item.value)
                textFormat: Text.PlainText
                font.pixelSize: 22
                font.weight: Font.DemiBold
                Layout.fillWidth: true
            }
            Label {
                objectName: "Note"
                text: ShownText.block(root.item.note)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: WrenholdStyles.muted.foreground
                font.pixelSize: 11
                Layout.fillWidth: true
            }
        }
    }
}
