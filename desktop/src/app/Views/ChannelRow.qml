import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// One alert channel of the selected project: its name, and where it sends with whether its secret
// is saved.
Control {
    id: root

    required property ChannelRowViewModel item

    padding: 0
    topPadding: 1
    bottomPadding: 1

    contentItem: ColumnLayout {
        spacing: 1

        CutText {
            objectName: "Name"
            text: ShownText.line(root.item.name)
            font.weight: Font.DemiBold
            Layout.fillWidth: true
        }
        CutText {
            objectName: "Description"
            text: ShownText.line(root.item.description)
            font.pixelSize: 12
            color: WrenholdStyles.muted.foreground
            Layout.fillWidth: true
        }
    }
}
