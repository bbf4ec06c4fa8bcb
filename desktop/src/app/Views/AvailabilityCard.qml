import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common

// One availability figure of the monitor page ("LAST DAY", "LAST 30 DAYS"): a card 150 wide with
// its title, the percentage and the checks it counted. The card keeps its width whatever the texts
// hold (a page too narrow for two such cards gives it less); a long note wraps inside it.
StyledBorder {
    id: root

    property string title
    property string value
    property string note
    property real cardWidth: 150

    styleClass: WrenholdStyles.card
    Layout.preferredWidth: cardWidth
    Layout.minimumWidth: cardWidth
    Layout.maximumWidth: cardWidth

    ColumnLayout {
        width: parent.width
        spacing: 2

        ColumnHeading {
            objectName: "Title"
            text: root.title
            Layout.fillWidth: true
        }
        Label {
            objectName: "Value"
            text: root.value
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 22
            font.weight: Font.DemiBold
            Layout.fillWidth: true
        }
        Label {
            objectName: "Note"
            text: root.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: WrenholdStyles.muted.foreground
            font.pixelSize: 12
            Layout.fillWidth: true
        }
    }
}
