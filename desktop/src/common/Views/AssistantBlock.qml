import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common

// One block of an entry's text: prose, where the spans between backticks show as code, or a fenced
// code block with its language word and a Copy button. The answer's text is never markup: prose
// without code is plain text, and prose with code is the escaped rich text that InlineCode writes.
// The block may be deleted before its delegate (see AssistantEntry): every binding reads it through
// `?.`.
Item {
    id: root

    // The AssistantBlockViewModel shown.
    required property AssistantBlockViewModel block
    required property AsyncCommand copyTextCommand

    // Where the block's top is in the content of the view it scrolls in, and the part of that
    // content on show (for a view that follows the end of its content, the end it is moving to):
    // the block lays out its text only once its top comes within a screen of that part, and then
    // keeps it. An answer may hold thousands of blocks, and laying them all out as they stream in
    // would cost the Qt thread seconds per megabyte of answer; nobody sees them before scrolling
    // to them. With no part given (a height of 0) every block is laid out at once.
    property real topInView: 0
    property real shownTop: 0
    property real shownHeight: 0
    // Counts the times the column that holds the block has placed its blocks: a block is made at the
    // column's top and is only where it belongs once the column has placed it.
    property int placements: 0
    property int placementsAtStart: 0
    // A line of prose and the width of an average character, for the height a block has until its
    // text is laid out.
    property real lineHeight: 17
    property real characterWidth: 7

    readonly property bool isCode: root.block?.isCode ?? false
    readonly property string text: root.block?.text ?? ""
    readonly property bool hasCode: !root.isCode && InlineCode.hasCode(root.text)
    readonly property bool near: root.shownHeight <= 0
                                 || (root.placements > root.placementsAtStart
                                     && root.topInView >= root.shownTop - 2 * root.shownHeight
                                     && root.topInView <= root.shownTop + 2 * root.shownHeight)
    property bool made: false

    // The lines the text wraps to at the block's width, roughly.
    function estimatedHeight() {
        const perLine = Math.max(1, Math.floor(root.width / root.characterWidth));
        let lines = 0;
        for (const line of root.text.split("\n"))
            lines += Math.max(1, Math.ceil(line.length / perLine));
        return root.isCode ? lines * root.lineHeight + 40 : lines * root.lineHeight;
    }

    implicitHeight: (shown.item ? shown.implicitHeight : root.estimatedHeight()) + 6
    onNearChanged: {
        if (root.near)
            root.made = true;
    }
    Component.onCompleted: {
        root.placementsAtStart = root.placements;
        root.made = root.near;
    }

    // Only the item of the block's kind is made. It is as wide as the block when it is made, so that
    // its text is laid out once, not first on one line.
    Loader {
        id: shown

        width: root.width
        active: root.made
        sourceComponent: root.isCode ? codeBlock : (root.hasCode ? richProse : prose)
    }

    Component {
        id: prose

        SelectableText {
            objectName: "Prose"
            width: root.width
            text: root.text
        }
    }

    // Its text is only ever what InlineCode writes, so no text of the model is read as markup here.
    Component {
        id: richProse

        SelectableText {
            objectName: "RichProse"
            width: root.width
            textFormat: TextEdit.RichText
            text: InlineCode.richText(root.text, WrenholdStyles.chromeMediumLow)
        }
    }

    Component {
        id: codeBlock

        Rectangle {
            objectName: "CodeBlock"
            width: root.width
            implicitHeight: codeColumn.implicitHeight + 12
            radius: 4
            color: WrenholdStyles.chromeMediumLow

            ColumnLayout {
                id: codeColumn

                anchors { fill: parent; leftMargin: 8; rightMargin: 8; topMargin: 6; bottomMargin: 6 }
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    Label {
                        objectName: "Language"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        text: root.block?.language ?? ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: WrenholdStyles.column.foreground
                        font.pixelSize: WrenholdStyles.column.fontSize
                        font.weight: WrenholdStyles.column.fontWeight
                    }
                    AssistantIconButton {
                        objectName: "CopyCode"
                        iconName: "IconCopy"
                        tip: "Copy the code"
                        accessibleName: "Copy"
                        enabled: root.copyTextCommand?.canExecute ?? false
                        onClicked: root.copyTextCommand.execute(root.text)
                    }
                }
                SelectableText {
                    objectName: "Code"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: root.text
                    font.family: WrenholdStyles.monoFamily
                    font.pixelSize: 12
                }
            }
        }
    }
}
