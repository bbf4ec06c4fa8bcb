import QtQuick
import QtQuick.Controls

// One line of plain text, cut with an ellipsis where it does not fit. `tip`, when not empty, is
// shown as its tooltip while the pointer rests on it.
Label {
    id: root

    property string tip

    textFormat: Text.PlainText
    elide: Text.ElideRight
    maximumLineCount: 1

    ToolTip.text: tip
    ToolTip.visible: hover.hovered && tip.length > 0
    ToolTip.delay: Qt.styleHints.mousePressAndHoldInterval

    HoverHandler {
        id: hover
    }
}
