import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The latest check from one place on the monitor page (a CheckRowViewModel, an item of the page's
// locations): where it was made, when, its state and its summary.
StyledBorder {
    id: root

    required property CheckRowViewModel item

    styleClass: WrenholdStyles.row

    RowLayout {
        width: parent.width
        spacing: 10

        CutText {
            objectName: "From"
            text: ShownText.line(root.item.from)
            font.weight: Font.DemiBold
            Layout.preferredWidth: 150
            Layout.minimumWidth: 150
            Layout.maximumWidth: 150
            Layout.alignment: Qt.AlignVCenter
        }
        Label {
            objectName: "When"
            text: root.item.when
            textFormat: Text.PlainText
            color: WrenholdStyles.muted.foreground
            Layout.preferredWidth: 150
            Layout.minimumWidth: 150
            Layout.maximumWidth: 150
            Layout.alignment: Qt.AlignVCenter
        }
        CheckSummary {
            check: root.item
            Layout.fillWidth: true
        }
    }
}
