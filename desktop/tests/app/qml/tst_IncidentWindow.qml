import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing

// The incident window: what it asks for a new incident and for an update, the states it offers,
// the limits of its boxes, and how Save, Enter and Escape end it or keep it open.
Item {
    id: root

    width: 200
    height: 100

    Component {
        id: incidentWindow

        IncidentWindow {}
    }

    DialogTestCase {
        name: "IncidentWindow"
        dialog: incidentWindow
        owner: root

        // The numbers of the incident states.
        readonly property int investigating: 0
        readonly property int monitoring: 2
        readonly property int resolved: 3

        function openNew() {
            return open(DialogHarness.incidentModel("New incident on <b>web</b>", "", true, investigating, false));
        }

        function openUpdate(state) {
            return open(DialogHarness.incidentModel("Checkout is slow", "Open since 09:00, about web. It is monitoring.",
                                                    false, state === undefined ? monitoring : state, true));
        }

        function answerOf(window) {
            return DialogHarness.incidentAnswer(window.viewModel);
        }

        function test_a_new_incident_and_an_update_ask_for_different_things_data() {
            return [
                { tag: "new incident", update: false, title: "New incident", asksTitle: true, hasDetail: false,
                  focused: "TitleBox" },
                { tag: "update", update: true, title: "Add update", asksTitle: false, hasDetail: true,
                  focused: "NoteBox" }
            ];
        }

        function test_a_new_incident_and_an_update_ask_for_different_things(data) {
            const window = data.update ? openUpdate() : openNew();
            compare(window.title, data.title);
            compare(window.width, 520);
            compare(control(window, "TitlePanel").visible, data.asksTitle);
            compare(control(window, "Detail").visible, data.hasDetail);
            verify(control(window, data.focused).activeFocus, "the typing starts in " + data.focused);
            compare(control(window, "Problem").visible, false);
            compare(control(window, "AcceptButton").text, "Save");
        }

        function test_the_callers_texts_are_plain() {
            const window = openUpdate();
            const heading = control(window, "Heading");
            compare(heading.text, "Checkout is slow");
            compare(heading.textFormat, Text.PlainText);
            const detail = control(window, "Detail");
            compare(detail.text, "Open since 09:00, about web. It is monitoring.");
            compare(detail.textFormat, Text.PlainText);
            compare(control(openNew(), "Heading").textFormat, Text.PlainText);
            compare(control(window, "TitleBox").placeholderText, "Checkout is slow");
        }

        function test_the_states_offered_data() {
            const three = ["Investigating", "Identified", "Monitoring"];
            return [
                { tag: "three for a new incident", resolvedOffered: false, state: investigating, states: three,
                  selected: 0 },
                { tag: "Resolved last when offered", resolvedOffered: true, state: monitoring,
                  states: three.concat(["Resolved"]), selected: 2 },
                { tag: "Resolved selected when given", resolvedOffered: true, state: resolved,
                  states: three.concat(["Resolved"]), selected: 3 },
                { tag: "the first when the given one is not offered", resolvedOffered: false, state: resolved,
                  states: three, selected: 0 }
            ];
        }

        function test_the_states_offered(data) {
            const window = open(DialogHarness.incidentModel("h", "", !data.resolvedOffered, data.state,
                                                            data.resolvedOffered));
            const box = control(window, "StateBox");
            compare(box.count, data.states.length);
            for (let index = 0; index < data.states.length; ++index)
                compare(box.textAt(index), data.states[index]);
            compare(box.currentIndex, data.selected);
            verify(box.width >= 200);
        }

        function test_the_boxes_keep_to_their_limits_data() {
            return [
                { tag: "title", box: "TitleBox", limit: 200 },
                { tag: "note", box: "NoteBox", limit: 4000 }
            ];
        }

        function test_the_boxes_keep_to_their_limits(data) {
            const box = control(openNew(), data.box);
            box.text = "a".repeat(data.limit + 25);
            compare(box.length, data.limit, "a long paste is cut");
            // A character of two units at the limit is not split in half.
            box.text = "a".repeat(data.limit - 1) + "\u{1F600}";
            compare(box.text, "a".repeat(data.limit - 1));
            box.text = "a".repeat(data.limit - 2) + "\u{1F600}";
            compare(box.length, data.limit, "a whole character that fits stays");
        }

        function test_save_with_an_empty_title_shows_the_title_problem_first() {
            const window = openNew();
            keyClick(Qt.Key_Return);
            const problem = control(window, "Problem");
            verify(window.visible, "the window stays open");
            verify(problem.visible);
            compare(problem.text, "Give the incident a title.");
            compare(problem.textFormat, Text.PlainText);
            verify(Qt.colorEqual(problem.color, WrenholdStyles.error.foreground));
            verify(control(window, "TitleBox").activeFocus);

            type("   ");
            keyClick(Qt.Key_Return);
            compare(problem.text, "Give the incident a title.", "a title of spaces is no title");

            type("Checkout is slow");
            keyClick(Qt.Key_Return);
            verify(window.visible);
            compare(problem.text, "Write what is happening.");
            verify(control(window, "NoteBox").activeFocus, "the typing goes to the note");
            compare(answerOf(window), null);
        }

        // The problem line grows the window, so the buttons below it stay whole.
        function test_the_window_grows_with_the_problem_line() {
            const window = openNew();
            const before = window.height;
            keyClick(Qt.Key_Return);
            const problem = control(window, "Problem");
            verify(problem.visible);
            tryVerify(() => window.height >= before + problem.height, 5000, "the window grew with the problem");
            compare(window.minimumHeight, window.height);
            compare(window.maximumHeight, window.height);
            for (const name of ["AcceptButton", "CancelButton"]) {
                const button = control(window, name);
                verify(button.mapToItem(window.contentItem, 0, button.height).y <= window.height - 20,
                       name + " is whole, inside the margin");
            }
        }

        function test_enter_in_the_note_starts_a_new_line() {
            const window = openUpdate();
            type("Looking");
            keyClick(Qt.Key_Return);
            type("into it");
            verify(window.visible);
            compare(control(window, "NoteBox").text, "Looking\ninto it");
            compare(answerOf(window), null);
        }

        // Focused boxes keep the dark theme, as the window does.
        function test_the_boxes_keep_the_dark_theme_when_focused() {
            WrenholdStyles.dark = true;
            try {
                const window = openNew();
                for (const name of ["TitleBox", "NoteBox"]) {
                    const box = control(window, name);
                    box.forceActiveFocus();
                    verify(box.activeFocus);
                    verify(Qt.colorEqual(box.background.color, window.contentItem.Universal.background),
                           name + " lies on " + box.background.color);
                    verify(Qt.colorEqual(box.color, window.contentItem.Universal.foreground), name + "'s text");
                }
            } finally {
                WrenholdStyles.dark = false;
            }
        }

        function test_tab_leaves_the_note_data() {
            return [
                { tag: "Tab", key: Qt.Key_Tab },
                { tag: "Shift+Tab", key: Qt.Key_Backtab }
            ];
        }

        function test_tab_leaves_the_note(data) {
            const window = openUpdate();
            const note = control(window, "NoteBox");
            type("Looking");
            keyClick(data.key);
            verify(!note.activeFocus, "the focus moved on from the note");
            compare(note.text, "Looking", "no tab went into the note");
        }

        function test_ctrl_enter_in_the_note_saves_as_the_note_says() {
            const window = openUpdate();
            compare(control(window, "NoteKeys").text, "Ctrl+Enter saves");
            type("Fixed.");
            keyClick(Qt.Key_Return, Qt.ControlModifier);
            verify(!window.visible);
            compare(answerOf(window), { title: null, state: "Monitoring", note: "Fixed." });
        }

        function test_save_gives_the_trimmed_texts_and_the_chosen_state_data() {
            return [
                { tag: "new incident", update: false, choose: 1,
                  answer: { title: "Checkout is slow", state: "Identified", note: "Payments time out." } },
                { tag: "update resolves", update: true, choose: 3,
                  answer: { title: null, state: "Resolved", note: "Payments time out." } }
            ];
        }

        function test_save_gives_the_trimmed_texts_and_the_chosen_state(data) {
            const window = data.update ? openUpdate() : openNew();
            if (!data.update)
                control(window, "TitleBox").text = "  Checkout is slow \t";
            control(window, "NoteBox").text = "\n Payments time out.  ";
            control(window, "StateBox").currentIndex = data.choose;
            mouseClick(control(window, "AcceptButton"));
            verify(!window.visible);
            compare(answerOf(window), data.answer);
        }

        // A save the store refuses leaves the window open with the typing and the store's sentence on
        // its error line, which the window grows to show; the next Save that is written closes it.
        function test_a_refused_save_shows_the_sentence_and_keeps_the_typing() {
            DialogHarness.reset();
            const window = openNew();
            const problem = control(window, "Problem");
            const before = window.height;
            const sentence = "The history store could not be reached. Check that its server is running, then save again.";
            DialogHarness.problem = sentence;
            type("Checkout is slow");
            control(window, "NoteBox").text = "Payments time out.";
            keyClick(Qt.Key_Return);
            verify(window.visible, "the window stays open");
            compare(DialogHarness.checks, 1);
            compare(DialogHarness.fields, { title: "Checkout is slow", note: "Payments time out." });
            verify(problem.visible);
            compare(problem.text, sentence);
            compare(control(window, "TitleBox").text, "Checkout is slow", "the title stays");
            compare(control(window, "NoteBox").text, "Payments time out.", "the note stays");
            compare(answerOf(window), null);
            tryVerify(() => window.height >= before + problem.height, 5000, "the window grew with the problem");
            const save = control(window, "AcceptButton");
            verify(save.mapToItem(window.contentItem, 0, save.height).y <= window.height - 20, "Save is whole");

            DialogHarness.problem = "";
            mouseClick(save);
            verify(!window.visible);
            compare(DialogHarness.checks, 2);
            compare(answerOf(window), { title: "Checkout is slow", state: "Investigating", note: "Payments time out." });
        }

        // While the save runs Save is disabled, and neither a click nor Ctrl+Enter saves again.
        function test_save_waits_for_the_running_save() {
            DialogHarness.reset();
            DialogHarness.holdSaves = true;
            const window = openUpdate();
            type("Fixed.");
            const save = control(window, "AcceptButton");
            mouseClick(save);
            verify(!save.enabled, "Save is disabled while the save runs");
            mouseClick(save);
            keyClick(Qt.Key_Return, Qt.ControlModifier);
            verify(window.visible, "the window waits for the save");
            compare(answerOf(window), null);

            DialogHarness.finishSave();
            tryVerify(() => !window.visible, 5000, "the written note closes the window");
            compare(DialogHarness.checks, 1, "one Save, one write");
            compare(answerOf(window), { title: null, state: "Monitoring", note: "Fixed." });
            DialogHarness.reset();
        }

        function test_escape_closes_with_nothing_even_with_a_problem_shown() {
            const window = openNew();
            keyClick(Qt.Key_Return);
            verify(control(window, "Problem").visible);
            keyClick(Qt.Key_Escape);
            verify(!window.visible);
            compare(answerOf(window), null);
        }

        function test_the_close_box_and_cancel_give_nothing_data() {
            return [
                { tag: "Cancel button", cancel: window => mouseClick(control(window, "CancelButton")) },
                { tag: "close box", cancel: window => window.close() }
            ];
        }

        function test_the_close_box_and_cancel_give_nothing(data) {
            const window = openUpdate();
            type("Better now.");
            data.cancel(window);
            verify(!window.visible);
            compare(answerOf(window), null);
        }
    }
}
