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
    // The part of the view's content on show (for a view that follows the end of its content, the
    // end it is moving to). A block lays out its text only once it comes within two screens of that
    // part, and then keeps it: an answer may hold thousands of blocks, and laying them all out as
    // they stream in would cost the Qt thread seconds per megabyte of answer, while nobody sees them
    // before scrolling to them. With no part given (a height of 0) every block is laid out.
    property real shownTop: 0
    property real shownHeight: 0

    // Lays out the blocks near the part on show. Blocks are found by halving, from their places in
    // the column, so that a move of the view costs the few blocks it brings near, not every block.
    function makeShownBlocks() {
        const count = blockItems.count;
        if (root.shownHeight <= 0) {
            for (let i = 0; i < count; ++i) {
                const item = blockItems.itemAt(i);
                if (item)
                    item.made = true;
            }
            return;
        }
        const offset = root.y + bubble.y + column.y + blocks.y;
        const from = root.shownTop - 2 * root.shownHeight - offset;
        const to = root.shownTop + 3 * root.shownHeight - offset;
        if (count === 0 || to < 0 || from > blocks.height)
            return;
        // The first block whose bottom is below `from`.
        let low = 0;
        let high = count;
        while (low < high) {
            const middle = (low + high) >> 1;
            const item = blockItems.itemAt(middle);
            if (item && item.y + item.height < from)
                low = middle + 1;
            else
                high = middle;
        }
        for (let i = low; i < count; ++i) {
            const item = blockItems.itemAt(i);
            if (!item)
                continue;
            if (item.y > to)
                break;
            item.made = true;
        }
    }

    onShownTopChanged: Qt.callLater(root.makeShownBlocks)
    onShownHeightChanged: Qt.callLater(root.makeShownBlocks)
    onYChanged: Qt.callLater(root.makeShownBlocks)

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

            // A column, not the layout's own rows: a layout that repeats rows is arranged with a row
            // already deleted when its width changes before its next polish, and a streamed answer
            // adds and drops blocks while the dock is dragged.
            Column {
                id: blocks

                objectName: "Blocks"
                Layout.fillWidth: true
                spacing: 4
                onPositioningComplete: root.makeShownBlocks()

                Repeater {
                    id: blockItems

                    model: root.entry?.blocks ?? null

                    // As wide as the column from the start (a delegate has no parent while it is
                    // made), so that its text is laid out once, at its width.
                    AssistantBlock {
                        required property QtObject item
                        width: blocks.width
                        lineHeight: metrics.height
                        characterWidth: metrics.averageCharacterWidth
                        block: item
                        copyTextCommand: root.assistant?.copyTextCommand ?? null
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
