import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtTest
import Wrenhold.Common

// The password box: bullets until the user asks to see the text, and a reveal button that leaves
// the typing in the box.
Item {
    id: root

    width: 400
    height: 100
    Universal.theme: WrenholdStyles.universalTheme

    Component {
        id: boxComponent

        RevealPasswordBox {
            width: 300
        }
    }

    TestCase {
        name: "RevealPasswordBox"
        when: windowShown

        function makeBox() {
            const box = createTemporaryObject(boxComponent, root);
            box.forceActiveFocus();
            for (const character of "s3cret")
                keyClick(character);
            return box;
        }

        // The style turns a focused box light; the box keeps the theme, dark ground and light text
        // in the dark one.
        function test_a_focused_box_keeps_the_theme_data() {
            return [{ tag: "Light", dark: false }, { tag: "Dark", dark: true }];
        }

        function test_a_focused_box_keeps_the_theme(data) {
            WrenholdStyles.dark = data.dark;
            try {
                const box = makeBox();
                verify(box.activeFocus);
                compare(box.Universal.theme, data.dark ? Universal.Dark : Universal.Light);
                verify(Qt.colorEqual(box.background.color, root.Universal.background),
                       "the box lies on " + box.background.color + ", not the theme's " + root.Universal.background);
                verify(Qt.colorEqual(box.color, root.Universal.foreground));
            } finally {
                WrenholdStyles.dark = false;
            }
        }

        function test_each_character_shows_as_a_bullet() {
            const box = makeBox();
            compare(box.text, "s3cret");
            compare(box.displayText, "\u2022".repeat(6));
            verify(!box.revealed);
        }

        function test_show_reveals_the_text_and_hide_masks_it_again() {
            const box = makeBox();
            const button = findChild(box, "RevealButton");
            compare(button.text, "Show");
            mouseClick(button);
            verify(box.revealed);
            compare(box.displayText, "s3cret");
            compare(button.text, "Hide");
            mouseClick(button);
            verify(!box.revealed);
            compare(box.displayText, "\u2022".repeat(6));
        }

        function test_the_reveal_button_leaves_the_typing_in_the_box() {
            const box = makeBox();
            mouseClick(findChild(box, "RevealButton"));
            verify(box.activeFocus);
            keyClick("!");
            compare(box.text, "s3cret!");
        }

        function test_the_text_stays_clear_of_the_reveal_button() {
            const box = makeBox();
            const button = findChild(box, "RevealButton");
            verify(box.width - box.rightPadding <= button.x, "the text ends before the button");
            verify(button.x + button.width <= box.width);
        }
    }
}
