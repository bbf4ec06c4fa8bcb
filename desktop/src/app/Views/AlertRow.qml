import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// One open alert of the selected project: which monitor and rule, what it says and how long ago,
// beside its state tag.
Control {
    id: root

    required property AlertRowViewModel item

    padding: 0
    topPadding: 1
    bottomPadding: 1

    contentItem: RowLayout {
        spacing: 6

        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop

            CutText {
                objectName: "Title"
                text: ShownText.line(root.item.title)
                font.weight: Font.DemiBold
                Layout.fillWidth: true
            }
            CutText {
                objectName: "Message"
                text: ShownText.line(root.item.message)
                tip: root.item.message
                font.pixelSize: 12
                color: WrenholdStyles.muted.foreground
                Layout.fillWidth: true
            }
            Label {
                objectName: "When"
                text: root.item.when
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: WrenholdStyles.muted.foreground
                Layout.fillWidth: true
            }
        }

        StateTag {
            objectName: "Tag"
            text: root.item.stateText
            ok: root.item.isOk
            warning: root.item.isWarning
            critical: root.item.isCritical
            broken: root.item.isFailed
            Layout.alignment: Qt.AlignTop
        }
    }
}
