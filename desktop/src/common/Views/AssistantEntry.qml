import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common

// One entry of the conversation: the user's question on the right, the assistant's answer or an
// action the model called on the left. An action shows its arguments, its result and, while it waits
// for the user, Run and Skip. Everything the model wrote is shown as plain text (see AssistantBlock).
//
// A failed or stopped question takes its entries out and deletes them while their delegates may
// still be bound (a pooled delegate keeps its last entry), so every binding reads the entry through
// `?.` and shows nothing once it is gone.
Item {
    id: root

    // The AssistantMessageViewModel shown, and the chat it belongs to (for its commands).
    required property AssistantMessageViewModel entry
    required property AssistantViewModel assistant
    // The part of the view's content on show. The answer's blocks get items only within a screen of
    // that part (see AssistantBlockWindow). With no part given (a height of 0) every block gets one.
    property real shownTop: 0
    property real shownHeight: 0
    // Whether this is the last entry of a view that follows the end of its content. Its last two
    // screens of blocks then get items, reckoned from its own height, which is known here at once,
    // where the view learns of it and moves to its new end only on its next layout: a streamed
    // answer keeps showing its end in the frames between.
    property bool followsEnd: false

    implicitHeight: bubble.height + 8

    FontMetrics {
        id: metrics
    }

    Rectangle {
        id: bubble

        objectName: "Message"
        readonly property real side: 40

        width: Math.min(720, root.width - side)
        height: column.implicitHeight + 16
        x: root.entry?.isUser ? root.width - width : 0
        radius: 6
        color: root.entry?.isAnswer ? "transparent" : WrenholdStyles.chromeMediumLow
        border.width: root.entry?.isUser ? 0 : 1
        border.color: WrenholdStyles.baseLow

        ColumnLayout {
            id: column

            anchors { left: parent.left; right: parent.right; top: parent.top }
            anchors { leftMargin: 10; rightMargin: 10; topMargin: 8 }
            spacing: 4

            RowLayout {
                Layout.fillWidth: true

                Label {
                    objectName: "Who"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    text: root.entry?.who ?? ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: WrenholdStyles.column.foreground
                    font.pixelSize: WrenholdStyles.column.fontSize
                    font.weight: WrenholdStyles.column.fontWeight
                }
                AssistantIconButton {
                    objectName: "CopyEntry"
                    visible: root.entry?.canCopy ?? false
                    iconName: "IconCopy"
                    tip: "Copy"
                    enabled: root.assistant?.copyCommand.canExecute ?? false
                    onClicked: root.assistant.copyCommand.execute(root.entry)
                }
            }

            Flow {
                objectName: "EntryImages"
                Layout.fillWidth: true
                visible: root.entry?.hasImages ?? false

                Repeater {
                    model: root.entry?.images ?? null

                    AssistantThumbnail {
                        required property QtObject item
                        image: item
                    }
                }
            }

            Label {
                objectName: "Thinking"
                visible: (root.entry?.isAnswer ?? false) && !root.entry.hasText
                text: "Thinking..."
                color: WrenholdStyles.muted.foreground
            }

            RowLayout {
                objectName: "ActionArguments"
                Layout.fillWidth: true
                visible: root.entry?.isAction ?? false

                SelectableText {
                    objectName: "Arguments"
                    Layout.fillWidth: true
                    text: root.entry?.arguments ?? ""
                    font.family: WrenholdStyles.monoFamily
                    font.pixelSize: 12
                    color: WrenholdStyles.muted.foreground
                }
                AssistantIconButton {
                    objectName: "CopyScript"
                    Layout.alignment: Qt.AlignTop
                    visible: root.entry?.canCopyScript ?? false
                    iconName: "IconCopy"
                    tip: "Copy the command"
                    enabled: root.assistant?.copyTextCommand.canExecute ?? false
                    onClicked: root.assistant.copyTextCommand.execute(root.entry.script)
                }
            }

            ColumnLayout {
                objectName: "Decision"
                Layout.fillWidth: true
                visible: root.entry?.isPending ?? false
                spacing: 6

                RowLayout {
                    spacing: 8

                    CommandButton {
                        objectName: "Run"
                        text: "Run"
                        highlighted: true
                        command: root.entry?.runCommand ?? null
                    }
                    CommandButton {
                        objectName: "Skip"
                        text: "Skip"
                        command: root.entry?.skipCommand ?? null
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: "This changes something. Run it, skip it, or type what to do instead."
                    color: WrenholdStyles.muted.foreground
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }

            ScrollView {
                objectName: "ActionResult"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(140, result.implicitHeight)
                visible: root.entry?.isAction ?? false
                contentWidth: availableWidth
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                SelectableText {
                    id: result

                    objectName: "Result"
                    width: parent ? parent.width : 0
                    text: root.entry?.result ?? ""
                    font.pixelSize: 12
                }
            }

            // The blocks' place in the entry, as tall as all of them together, with items for the
            // blocks near the part on show alone. Not the layout's own rows: a layout that repeats
            // rows is arranged with a row already deleted when its width changes before its next
            // polish, and a streamed answer adds and drops blocks while the dock is dragged.
            Item {
                id: blockArea

                objectName: "Blocks"
                Layout.fillWidth: true
                implicitHeight: places.height

                AssistantBlockWindow {
                    id: places

                    readonly property real offset: root.y + bubble.y + column.y + blockArea.y

                    blocks: root.entry?.blocks ?? null
                    width: blockArea.width
                    lineHeight: metrics.height
                    characterWidth: metrics.averageCharacterWidth
                    spacing: 4
                    shownFrom: root.shownHeight > 0 ? root.shownTop - places.offset - root.shownHeight : -Infinity
                    shownTo: root.shownHeight > 0 ? root.shownTop - places.offset + 2 * root.shownHeight : Infinity
                    endReach: root.followsEnd ? 2 * root.shownHeight : 0
                }

                Repeater {
                    model: places

                    // As wide as the blocks from the start (a delegate has no parent while it is
                    // made), so that its text is laid out once, at its width. It tells the window its
                    // height, which places the blocks below it.
                    AssistantBlock {
                        objectName: "Block"
                        required property int blockIndex
                        required property real blockTop

                        y: blockTop
                        width: blockArea.width
                        copyTextCommand: root.assistant?.copyTextCommand ?? null
                        onImplicitHeightChanged: places.measure(blockIndex, implicitHeight)
                        Component.onCompleted: places.measure(blockIndex, implicitHeight)
                    }
                }
            }

            Label {
                objectName: "Note"
                Layout.fillWidth: true
                visible: (root.entry?.note.length ?? 0) > 0
                text: root.entry?.note ?? ""
                textFormat: Text.PlainText
                color: WrenholdStyles.muted.foreground
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
    }
}
