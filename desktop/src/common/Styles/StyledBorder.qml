import QtQuick
import Wrenhold.Common

// A border drawn from one of WrenholdStyles' border classes (header, statusbar, card, row, tag):
// background, rules on the sides the class names, corner radius, padding around the content and
// minimum height. A "row" border takes the hover background while the pointer is anywhere on it.
// A form may set its own `padding` (left, top, right and bottom) in place of the class's.
Item {
    id: root

    required property QtObject styleClass
    default property alias content: holder.data

    readonly property var thickness: styleClass.borderThickness
    property var padding: styleClass.padding
    readonly property bool uniformRule: thickness.left === thickness.top && thickness.top === thickness.right
                                        && thickness.right === thickness.bottom
    readonly property bool hovered: hover.hovered

    implicitWidth: holder.childrenRect.width + padding.left + padding.right
    implicitHeight: Math.max(styleClass.minimumHeight, holder.childrenRect.height + padding.top + padding.bottom)

    HoverHandler {
        id: hover
    }

    Rectangle {
        objectName: "Background"
        anchors.fill: parent
        radius: root.styleClass.cornerRadius
        color: root.hovered && root.styleClass.hoverBackground !== undefined ? root.styleClass.hoverBackground
                                                                             : root.styleClass.background
        border.width: root.uniformRule ? root.thickness.left : 0
        border.color: root.styleClass.borderColor
    }

    // Rules on single sides, where the class does not draw all four alike.
    Rectangle {
        visible: !root.uniformRule && root.thickness.top > 0
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: root.thickness.top
        color: root.styleClass.borderColor
    }
    Rectangle {
        visible: !root.uniformRule && root.thickness.bottom > 0
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: root.thickness.bottom
        color: root.styleClass.borderColor
    }
    Rectangle {
        visible: !root.uniformRule && root.thickness.left > 0
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: root.thickness.left
        color: root.styleClass.borderColor
    }
    Rectangle {
        visible: !root.uniformRule && root.thickness.right > 0
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: root.thickness.right
        color: root.styleClass.borderColor
    }

    Item {
        id: holder
        anchors {
            fill: parent
            leftMargin: root.padding.left
            topMargin: root.padding.top
            rightMargin: root.padding.right
            bottomMargin: root.padding.bottom
        }
    }
}
