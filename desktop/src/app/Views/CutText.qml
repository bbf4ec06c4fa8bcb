import QtQuick
import QtQuick.Controls
import Wrenhold.Common

// One line of plain text, cut with an ellipsis where it does not fit. `tip`, when not empty, is
// shown as its tooltip while the pointer rests on it.
Label {
    id: root

    property string tip

    textFormat: Text.PlainText
    elide: Text.ElideRight
    maximumLineCount: 1

    HoverHandler {
        id: hover
    }

    PlainToolTip {
        text: root.tip
        visible: hover.hovered && root.tip.length > 0
        delay: Qt.styleHints.mousePressAndHoldInterval
    }
}
