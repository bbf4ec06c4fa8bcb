import QtQuick
import QtQuick.Controls
import Wrenhold.Common

// One picture of a question: a 96 by 64 thumbnail that fills its frame, with the picture's size as
// its tooltip and, while it waits in the composer, a button over its upper right corner that removes
// it.
Item {
    id: root

    // The AssistantImageViewModel shown.
    required property AssistantImageViewModel image
    // The chat's remove command; none for a picture already sent.
    property AsyncCommand removeCommand: null

    implicitWidth: frame.width + 6
    implicitHeight: frame.height + 6

    Rectangle {
        id: frame

        objectName: "Thumbnail"
        x: 0
        y: 4
        width: 96 + 2 * border.width
        height: 64 + 2 * border.width
        radius: 4
        clip: true
        color: "transparent"
        border.width: 1
        border.color: WrenholdStyles.baseLow

        HoverHandler {
            id: hover
        }

        // The picture the image decoded once, off the Qt thread.
        ThumbnailView {
            objectName: "Picture"
            anchors.fill: parent
            anchors.margins: frame.border.width
            image: root.image
        }

        PlainToolTip {
            objectName: "SizeTip"
            text: root.image?.sizeText ?? ""
            visible: hover.hovered && !remove.hovered
            delay: Qt.styleHints.mousePressAndHoldInterval
        }

        AssistantIconButton {
            id: remove

            objectName: "RemoveImage"
            visible: root.removeCommand !== null
            enabled: root.removeCommand?.canExecute ?? false
            anchors { top: parent.top; right: parent.right; margins: 2 }
            iconName: "IconClear"
            tip: "Remove this image"
            background: Rectangle {
                color: WrenholdStyles.dark ? "#000000" : "#FFFFFF"
                radius: 2
            }
            onClicked: root.removeCommand.execute(root.image)
        }
    }
}
