import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// One status incident on the monitor page (an IncidentRowViewModel, an item of the page's
// incidents): its state word in a tag and its title, what it covers and since when, and its notes.
// An incident is coloured ok, warning or critical, never broken.
Control {
    id: root

    required property IncidentRowViewModel item

    bottomPadding: 10

    contentItem: ColumnLayout {
        spacing: 4

        RowLayout {
            spacing: 8
            Layout.fillWidth: true

            StateTag {
                objectName: "Tag"
                text: root.item.stateWord
                ok: root.item.isOk
                warning: root.item.isWarning
                critical: root.item.isCritical
                Layout.alignment: Qt.AlignVCenter
            }
            Label {
                objectName: "Title"
                text: ShownText.line(root.item.title)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.weight: Font.DemiBold
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
            }
        }
        Label {
            objectName: "About"
            text: ShownText.block(root.item.about)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: WrenholdStyles.muted.foreground
            font.pixelSize: 12
            Layout.fillWidth: true
        }
        // A column, not the layout's own rows: a layout that repeats rows is arranged with a row
        // already deleted when its width changes before its next polish (see LatestDetails on the
        // monitor page).
        Column {
            id: notes

            Layout.fillWidth: true

            Repeater {
                objectName: "Notes"
                model: root.item.notes

                delegate: DetailRow {
                    width: notes.width
                    nameWidth: 140
                }
            }
        }
    }
}
