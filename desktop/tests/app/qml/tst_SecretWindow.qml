import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing

// The secret window: the caller's heading and prompt, how it takes a secret, and that the secret
// neither shows in the clear nor stays in the window.
Item {
    id: root

    width: 200
    height: 100

    Component {
        id: secretWindow

        SecretWindow {}
    }

    DialogTestCase {
        name: "SecretWindow"
        dialog: secretWindow
        owner: root

        readonly property string longPrompt: "Saved in the system's secure store under the channel's name, never in the project file. "
                                             + "Paste the whole webhook address, with its key, as the service shows it to you."

        function init() {
            DialogHarness.reset();
        }

        function openWith(prompt) {
            return open(DialogHarness.secretModel("Secret for <i>Team chat</i>", prompt));
        }

        function answerOf(window) {
            return DialogHarness.secretAnswer(window.viewModel);
        }

        function test_heading_and_prompt_are_the_callers() {
            const window = openWith("The webhook address & key.");
            const heading = control(window, "Heading");
            compare(heading.text, "Secret for <i>Team chat</i>");
            compare(heading.textFormat, Text.PlainText);
            compare(heading.font.pixelSize, WrenholdStyles.heading.fontSize);
            const prompt = control(window, "Prompt");
            compare(prompt.text, "The webhook address & key.");
            compare(prompt.textFormat, Text.PlainText);
        }

        function test_a_long_prompt_wraps_below_the_box_in_the_muted_small_style() {
            const window = openWith(longPrompt);
            const prompt = control(window, "Prompt");
            verify(prompt.y > control(window, "SecretBox").y);
            compare(prompt.font.pixelSize, 12);
            verify(Qt.colorEqual(prompt.color, WrenholdStyles.muted.foreground));
            verify(prompt.lineCount > 1, "the prompt wraps");
            verify(prompt.width <= window.width);
        }

        function test_the_focus_starts_in_the_secret_box() {
            verify(control(openWith("p"), "SecretBox").activeFocus);
        }

        function test_the_secret_box_masks_with_bullets() {
            const window = openWith("p");
            const box = control(window, "SecretBox");
            compare(box.placeholderText, "");
            type("hook");
            compare(box.displayText, "\u2022".repeat(4));
        }

        function test_a_blank_secret_keeps_the_window_open_data() {
            return [
                { tag: "empty", typed: "" },
                { tag: "spaces", typed: "   " },
                { tag: "tabs", typed: "\t\t" }
            ];
        }

        function test_a_blank_secret_keeps_the_window_open(data) {
            const window = openWith("p");
            const box = control(window, "SecretBox");
            box.text = data.typed;
            mouseClick(control(window, "AcceptButton"));
            verify(window.visible);
            verify(box.activeFocus, "the typing goes back to the box");
            compare(answerOf(window), null);
        }

        function test_enter_saves_the_secret_with_its_spaces() {
            const window = openWith("p");
            type("  https://hooks.example/x  ");
            keyClick(Qt.Key_Return);
            verify(!window.visible);
            compare(answerOf(window), "  https://hooks.example/x  ");
            compare(control(window, "SecretBox").text, "", "the box is emptied");
        }

        // A secret the caller's check refuses stays typed, with the problem in the window's own
        // error line, which the window grows to show; once the check takes it, Save gives it.
        function test_a_refused_secret_shows_the_problem_and_keeps_the_typing() {
            const window = openWith("p");
            const problem = control(window, "Problem");
            verify(!problem.visible);
            const before = window.height;
            DialogHarness.problem = "A Teams webhook address starts with https://. Copy it from the channel.";
            type("http://hooks.example/x");
            keyClick(Qt.Key_Return);
            verify(window.visible);
            compare(DialogHarness.fields.secret, "http://hooks.example/x");
            verify(problem.visible);
            compare(problem.text, "A Teams webhook address starts with https://. Copy it from the channel.");
            compare(problem.textFormat, Text.PlainText);
            verify(Qt.colorEqual(problem.color, WrenholdStyles.error.foreground));
            compare(control(window, "SecretBox").text, "http://hooks.example/x", "the typing stays");
            compare(answerOf(window), null);
            tryVerify(() => window.height >= before + problem.height, 5000, "the window grew with the problem");
            const save = control(window, "AcceptButton");
            verify(save.mapToItem(window.contentItem, 0, save.height).y <= window.height - 20, "Save is whole");

            DialogHarness.problem = "";
            keyClick(Qt.Key_Return);
            verify(!window.visible);
            compare(answerOf(window), "http://hooks.example/x");
        }

        function test_the_save_button_is_the_accent_button() {
            const save = control(openWith("p"), "AcceptButton");
            compare(save.text, "Save");
            verify(save.highlighted);
        }

        function test_cancelling_answers_nothing_and_empties_the_box_data() {
            return [
                { tag: "Escape", cancel: window => keyClick(Qt.Key_Escape) },
                { tag: "Cancel button", cancel: window => mouseClick(control(window, "CancelButton")) },
                { tag: "close box", cancel: window => window.close() }
            ];
        }

        function test_cancelling_answers_nothing_and_empties_the_box(data) {
            const window = openWith("p");
            type("hook");
            data.cancel(window);
            verify(!window.visible);
            compare(answerOf(window), null);
            compare(control(window, "SecretBox").text, "");
        }
    }
}
