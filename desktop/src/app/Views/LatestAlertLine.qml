import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// One alert of the last 24 hours on the overview (a LatestAlertViewModel, an item of the overview's
// latest alerts): its title, message and times beside its state tag. A click opens the page of the
// alert's monitor.
Control {
    id: root
    objectName: "AlertLine"

    required property LatestAlertViewModel item

    bottomPadding: 4

    contentItem: ServerCard {
        objectName: "Card"
        command: root.item.openCommand
        tip: root.item.message
        leftPadding: 4
        rightPadding: 4
        topPadding: 3
        bottomPadding: 3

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
                Label {
                    objectName: "Message"
                    text: ShownText.line(root.item.message)
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: WrenholdStyles.muted.foreground
                    font.pixelSize: 12
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "When"
                    text: root.item.when
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: WrenholdStyles.muted.foreground
                    font.pixelSize: 11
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
}
