import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// One monitor of the main window's list: its name (the tooltip says what it watches), its kind,
// its latest result and when that came, beside its state tag.
Control {
    id: root

    required property MonitorRowViewModel item

    padding: 0
    topPadding: 2
    bottomPadding: 2

    contentItem: RowLayout {
        spacing: 6

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop

            CutText {
                objectName: "Name"
                text: ShownText.line(root.item.name)
                tip: root.item.where
                font.weight: Font.DemiBold
                Layout.fillWidth: true
            }
            CutText {
                objectName: "KindLine"
                text: ShownText.line(root.item.kindLine)
                font.pixelSize: 12
                color: WrenholdStyles.muted.foreground
                Layout.fillWidth: true
            }
            CutText {
                objectName: "Line"
                text: ShownText.line(root.item.line)
                tip: root.item.line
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
                visible: root.item.when.length > 0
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
