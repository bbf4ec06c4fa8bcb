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

    implicitHeight: (root.isCode ? code.implicitHeight : (root.hasCode ? richProse.implicitHeight
                                                                             : prose.implicitHeight)) + 6

    SelectableText {
        id: prose

        objectName: "Prose"
        visible: !root.isCode && !root.hasCode
        width: root.width
        text: visible ? root.text : ""
    }

    // Its text is only ever what InlineCode writes, so no text of the model is read as markup here.
    SelectableText {
        id: richProse

        objectName: "RichProse"
        visible: root.hasCode
        width: root.width
        textFormat: TextEdit.RichText
        text: root.hasCode ? InlineCode.richText(root.text, WrenholdStyles.chromeMediumLow) : ""
    }

    Rectangle {
        id: code

        objectName: "CodeBlock"
        visible: root.isCode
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
                text: root.isCode ? root.text : ""
                font.family: WrenholdStyles.monoFamily
                font.pixelSize: 12
            }
        }
    }
}
