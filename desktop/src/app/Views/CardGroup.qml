import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// One block of the overview (a CardGroupViewModel, the item of the overview's list of groups): the
// group's title when it has one, then its monitors' cards flowing left to right and wrapping at the
// block's width.
Control {
    id: root
    objectName: "CardGroup"

    required property CardGroupViewModel item

    bottomPadding: 8

    contentItem: ColumnLayout {
        spacing: 6

        Label {
            objectName: "Title"
            text: root.item.title
            textFormat: Text.PlainText
            visible: root.item.hasTitle
            color: WrenholdStyles.column.foreground
            font.pixelSize: WrenholdStyles.column.fontSize
            font.weight: WrenholdStyles.column.fontWeight
            Layout.fillWidth: true
        }

        Flow {
            objectName: "Cards"
            Layout.fillWidth: true

            Repeater {
                model: root.item.cards

                delegate: MonitorCard {}
            }
        }
    }
}
