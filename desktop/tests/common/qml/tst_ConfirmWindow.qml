import QtQuick
import QtTest
import Wrenhold.Common

// The confirmation window's content: what it shows and how it answers.
Item {
    id: root

    width: 480
    height: 320

    Component {
        id: paneComponent

        ConfirmPane {
            width: 480
            question: "Close <b>Shop</b>?"
            detail: "<a href='x'>Files</a> &amp; history stay."
        }
    }

    SignalSpy {
        id: answers

        signalName: "answered"
    }

    TestCase {
        name: "ConfirmWindow"
        when: windowShown

        function makePane() {
            const pane = createTemporaryObject(paneComponent, root);
            answers.clear();
            answers.target = pane;
            pane.forceActiveFocus();
            waitForRendering(pane);
            return pane;
        }

        function answeredOnce(yes) {
            compare(answers.count, 1);
            compare(answers.signalArguments[0][0], yes);
        }

        function test_yes_drawn_as_the_default_holds_the_focus() {
            const pane = makePane();
            const yes = findChild(pane, "YesButton");
            verify(yes.highlighted);
            verify(yes.activeFocus);
            verify(!findChild(pane, "NoButton").activeFocus);
        }

        // Enter presses the default button, or "No" once the focus has moved there.
        function test_keys_data() {
            return [
                { tag: "Return", keys: [Qt.Key_Return], yes: true },
                { tag: "Enter", keys: [Qt.Key_Enter], yes: true },
                { tag: "Escape", keys: [Qt.Key_Escape], yes: false },
                { tag: "Tab then Return", keys: [Qt.Key_Tab, Qt.Key_Return], yes: false },
                { tag: "Tab then Escape", keys: [Qt.Key_Tab, Qt.Key_Escape], yes: false }
            ];
        }

        function test_keys(data) {
            makePane();
            for (const key of data.keys)
                keyClick(key);
            answeredOnce(data.yes);
        }

        function test_buttons_data() {
            return [
                { tag: "Yes", button: "YesButton", yes: true },
                { tag: "No", button: "NoButton", yes: false }
            ];
        }

        function test_buttons(data) {
            const pane = makePane();
            mouseClick(findChild(pane, data.button));
            answeredOnce(data.yes);
        }

        function test_question_stands_out_and_the_detail_is_muted() {
            const pane = makePane();
            const question = findChild(pane, "QuestionText");
            compare(question.font.pixelSize, 16);
            compare(question.font.weight, Font.DemiBold);
            compare(findChild(pane, "DetailText").color, WrenholdStyles.muted.foreground);
        }

        function test_texts_are_plain_text_data() {
            return [
                { tag: "Question", name: "QuestionText", text: "Close <b>Shop</b>?" },
                { tag: "Detail", name: "DetailText", text: "<a href='x'>Files</a> &amp; history stay." }
            ];
        }

        function test_texts_are_plain_text(data) {
            const label = findChild(makePane(), data.name);
            compare(label.textFormat, Text.PlainText);
            compare(label.text, data.text);
            compare(label.wrapMode, Text.Wrap);
        }
    }
}
