import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import Wrenhold.Common

// The drop-down list of every form. Its entries are drawn as plain text, cut as a line is
// (ShownText.line): a list can hold names from outside, such as the model ids a provider lists, and
// markup in one must show as the characters it is, never load an image or change the font. The
// style's own entry draws its text with the default text format, which reads such markup.
ComboBox {
    id: root

    delegate: ItemDelegate {
        id: entry

        required property int index

        width: ListView.view.width
        text: root.textAt(index)
        font.weight: root.currentIndex === index ? Font.DemiBold : Font.Normal
        highlighted: root.highlightedIndex === index
        hoverEnabled: root.hoverEnabled

        contentItem: Label {
            objectName: "EntryText"
            text: ShownText.line(entry.text)
            textFormat: Text.PlainText
            font: entry.font
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: entry.Universal.foreground
        }
    }
}
