import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import Wrenhold.Common

// A small flat button that shows one of WrenholdStyles' icons, with a tooltip; its accessible name
// is the tooltip unless given.
Button {
    id: root

    required property string iconName
    property string tip
    property string accessibleName: tip
    // Drawn in place of the theme's text colour (the remove button over a picture).
    property color iconColor: root.Universal.foreground

    flat: true
    hoverEnabled: true
    padding: WrenholdStyles.icon.padding
    topInset: 0
    bottomInset: 0
    Accessible.name: root.accessibleName

    contentItem: Canvas {
        id: shape

        implicitWidth: WrenholdStyles.icon.iconSize
        implicitHeight: WrenholdStyles.icon.iconSize
        opacity: root.enabled ? 1 : 0.4
        onPaint: {
            const context = getContext("2d")
            context.reset()
            context.scale(width / WrenholdStyles.iconGrid, height / WrenholdStyles.iconGrid)
            context.path = WrenholdStyles.icons[root.iconName]
            context.fillStyle = root.iconColor
            context.fill()
        }

        Connections {
            target: root
            function onIconColorChanged() { shape.requestPaint() }
            function onIconNameChanged() { shape.requestPaint() }
        }
    }

    PlainToolTip {
        text: root.tip
        visible: root.hovered && root.tip.length > 0
        delay: Qt.styleHints.mousePressAndHoldInterval
    }
}
