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

    readonly property bool isCode: root.block?.isCode ?? false
    readonly property string text: root.block?.text ?? ""
    readonly property bool hasCode: !root.isCode && InlineCode.hasCode(root.text)

    // The gap below the text is the one AssistantBlockWindow reckons with (BlockChrome).
    implicitHeight: shown.implicitHeight + 6

    // Only the item of the block's kind is made. It is as wide as the block when it is made, so that
    // its text is laid out once, not first on one line.
    Loader {
        id: shown

        width: root.width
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
