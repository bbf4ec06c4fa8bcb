import QtQuick
import QtQuick.Controls
import Wrenhold.Common
import Wrenhold.Desktop

// One line of the overview's cards (an item of OverviewLines): the group's title over the group's
// first line when the group has one, then the line's cards left to right, and the group's bottom
// margin under its last line. The line keeps `slots` cards and hands them the cards of whichever
// line it shows, so a line the list reuses keeps its cards and only changes what they show.
Column {
    id: root
    objectName: "OverviewLine"

    required property CardGroupViewModel group
    required property var cards
    required property bool first
    required property bool last
    // How many cards a line holds at most.
    property int slots: 1

    spacing: 6
    bottomPadding: last ? 8 : 0

    Label {
        objectName: "Title"
        text: ShownText.line(root.group ? root.group.title : "")
        textFormat: Text.PlainText
        visible: root.first && root.group !== null && root.group.hasTitle
        color: WrenholdStyles.column.foreground
        font.pixelSize: WrenholdStyles.column.fontSize
        font.weight: WrenholdStyles.column.fontWeight
        width: root.width
    }

    Row {
        objectName: "Cards"

        Repeater {
            model: root.slots

            delegate: MonitorCard {
                required property int index

                // A line narrower than a card (a small window with the assistant docked) narrows
                // the card to it, rather than cutting off its right side.
                width: root.width > 0 && root.width < implicitWidth ? root.width : implicitWidth
                card: index < root.cards.length ? root.cards[index] : null
                visible: card !== null
            }
        }
    }
}
