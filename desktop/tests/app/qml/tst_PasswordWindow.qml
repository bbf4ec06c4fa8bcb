import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing

// The SQL login password window: what it shows, how it takes the password, and that the password
// neither shows in the clear nor stays in the window.
Item {
    id: root

    width: 200
    height: 100

    Component {
        id: passwordWindow

        PasswordWindow {}
    }

    DialogTestCase {
        name: "PasswordWindow"
        dialog: passwordWindow
        owner: root

        function openFor(reason) {
            return open(DialogHarness.passwordModel("sql01\\live", "monitor", reason));
        }

        function answerOf(window) {
            return DialogHarness.passwordAnswer(window.viewModel);
        }

        function test_the_heading_names_the_login_and_its_server() {
            const heading = control(openFor(null), "Heading");
            compare(heading.text, "Password for monitor on sql01\\live");
            compare(heading.textFormat, Text.PlainText);
            compare(heading.font.pixelSize, WrenholdStyles.heading.fontSize);
            compare(heading.font.weight, WrenholdStyles.heading.fontWeight);
        }

        function test_a_blank_reason_stays_hidden_data() {
            return [
                { tag: "none", reason: null },
                { tag: "empty", reason: "" },
                { tag: "spaces", reason: "  \t " }
            ];
        }

        function test_a_blank_reason_stays_hidden(data) {
            verify(!control(openFor(data.reason), "Reason").visible);
        }

        function test_a_reason_shows_as_an_error_line_above_the_box() {
            const window = openFor("Reading the history of <b>Web</b> needs it.");
            const reason = control(window, "Reason");
            verify(reason.visible);
            compare(reason.text, "Reading the history of <b>Web</b> needs it.");
            compare(reason.textFormat, Text.PlainText);
            compare(reason.wrapMode, Text.Wrap);
            verify(Qt.colorEqual(reason.color, WrenholdStyles.error.foreground));
            verify(reason.y < control(window, "PasswordBox").y);
        }

        function test_the_focus_starts_in_the_password_box() {
            verify(control(openFor(null), "PasswordBox").activeFocus);
        }

        function test_the_password_box_masks_with_bullets() {
            const window = openFor(null);
            const box = control(window, "PasswordBox");
            compare(box.placeholderText, "Password");
            type("s3cret");
            compare(box.text, "s3cret");
            compare(box.displayText, "\u2022".repeat(6));
        }

        function test_enter_answers_the_password_as_typed_data() {
            return [
                { tag: "spaces around", typed: " s3cret " },
                { tag: "only spaces", typed: "   " }
            ];
        }

        function test_enter_answers_the_password_as_typed(data) {
            const window = openFor(null);
            type(data.typed);
            keyClick(Qt.Key_Return);
            verify(!window.visible);
            const answer = answerOf(window);
            compare(answer.password, data.typed);
            compare(answer.remember, false);
            compare(control(window, "PasswordBox").text, "", "the box is emptied");
        }

        function test_remember_is_answered_only_when_ticked() {
            const window = openFor(null);
            const remember = control(window, "RememberBox");
            compare(remember.text, "Remember it in the system's secure store");
            verify(!remember.checked);
            mouseClick(remember);
            control(window, "PasswordBox").forceActiveFocus();
            type("pw");
            mouseClick(control(window, "AcceptButton"));
            verify(!window.visible);
            compare(answerOf(window).remember, true);
        }

        function test_ok_with_an_empty_box_stays_open_with_the_focus_in_the_box() {
            const window = openFor(null);
            mouseClick(control(window, "RememberBox"));
            verify(!control(window, "PasswordBox").activeFocus);
            keyClick(Qt.Key_Enter);
            verify(window.visible);
            verify(control(window, "PasswordBox").activeFocus);
            compare(answerOf(window), null);
        }

        function test_cancelling_answers_nothing_and_empties_the_box_data() {
            return [
                { tag: "Escape", cancel: window => keyClick(Qt.Key_Escape) },
                { tag: "Cancel button", cancel: window => mouseClick(control(window, "CancelButton")) },
                { tag: "Enter on Cancel", cancel: window => {
                    control(window, "CancelButton").forceActiveFocus();
                    keyClick(Qt.Key_Return);
                } },
                { tag: "close box", cancel: window => window.close() }
            ];
        }

        function test_cancelling_answers_nothing_and_empties_the_box(data) {
            const window = openFor(null);
            type("s3cret");
            data.cancel(window);
            verify(!window.visible);
            compare(answerOf(window), null);
            compare(control(window, "PasswordBox").text, "");
        }

        function test_the_note_says_where_the_password_goes() {
            const note = control(openFor(null), "Note");
            compare(note.text, "Wrenhold gives it to SQL Server only. Without Remember, it is kept until the app closes. It is never written to a file or log.");
            compare(note.font.pixelSize, 12);
            verify(Qt.colorEqual(note.color, WrenholdStyles.muted.foreground));
        }
    }
}
