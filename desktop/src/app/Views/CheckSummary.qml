import QtQuick
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The state of a check and its summary, side by side, as the monitor page's location and check
// rows end: the tag in all four state colours, then the summary cut with an ellipsis and shown whole
// in its tooltip.
RowLayout {
    id: root

    required property CheckRowViewModel check

    spacing: 8

    StateTag {
        objectName: "Tag"
        text: root.check.stateText
        ok: root.check.isOk
        warning: root.check.isWarning
        critical: root.check.isCritical
        broken: root.check.isFailed
        Layout.alignment: Qt.AlignVCenter
    }
    CutText {
        objectName: "Summary"
        text: ShownText.line(root.check.summary)
        tip: root.check.summary
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
    }
}
