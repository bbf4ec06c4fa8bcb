import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// One entry of the main window's project list: the project's name, and under it what the project
// holds, or in the error colour why its file did not load; the tooltip gives the file's path and
// the whole of that error.
Control {
    id: root

    required property ProjectItemViewModel item

    padding: 0
    topPadding: 2
    bottomPadding: 2

    contentItem: ColumnLayout {
        spacing: 2

        CutText {
            objectName: "Name"
            text: ShownText.line(root.item ? root.item.name : "")
            font.weight: Font.DemiBold
            Layout.fillWidth: true
        }
        CutText {
            objectName: "Description"
            text: ShownText.line(root.item ? root.item.description : "")
            // The path, and under it the whole error, which the line above cuts.
            tip: root.item ? (root.item.hasError ? root.item.path + "\n" + root.item.error : root.item.path) : ""
            font.pixelSize: 12
            color: root.item && root.item.hasError ? WrenholdStyles.error.foreground : WrenholdStyles.muted.foreground
            Layout.fillWidth: true
        }
    }
}
