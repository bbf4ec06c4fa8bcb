import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Testing

// Tooltips show outside text as the characters it is: markup in a name is never drawn as rich text.
Item {
    id: root

    width: 600
    height: 300

    readonly property string markup: "<b>Shop</b> &amp; <i>web</i>"

    CommandButton {
        id: button

        x: 200
        y: 150
        text: "Check"
        command: CommandHarness.command
        tip: root.markup
    }

    // What the tooltip's text measures drawn as plain text, and drawn as rich text.
    Text {
        id: asPlain

        visible: false
        text: root.markup
        textFormat: Text.PlainText
    }
    Text {
        id: asRich

        visible: false
        text: root.markup
        textFormat: Text.RichText
    }

    TestCase {
        name: "PlainToolTip"
        when: windowShown

        function test_markupInATipShowsAsItsCharacters() {
            const tip = findChild(button, "ToolTip");
            verify(tip !== null, "the button has no tooltip of its own");
            verify(!tip.visible);
            asPlain.font = tip.font;
            asRich.font = tip.font;
            mouseMove(button, button.width / 2, button.height / 2);
            tryCompare(tip, "visible", true, 5000);
            compare(tip.text, root.markup);

            const shown = tip.contentItem;
            compare(shown.textFormat, Text.PlainText);
            compare(shown.text, root.markup);
            verify(asRich.implicitWidth < asPlain.implicitWidth - 10, "the markup does not change the width");
            fuzzyCompare(shown.implicitWidth, asPlain.implicitWidth, 1);
            mouseMove(root, 5, 5);
            tryCompare(tip, "visible", false);
        }
    }
}
