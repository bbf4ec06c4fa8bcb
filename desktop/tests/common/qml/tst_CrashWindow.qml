import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Testing

// The crash window's content: its wording for a failure the program survived and for a crash of the
// last run, the details box, and its buttons and keys.
Item {
    id: root

    width: 680
    height: 600

    Component {
        id: paneComponent

        CrashPane {
            width: 680
            applicationName: "Wrenhold Ondrel"
            details: "std::runtime_error: <b>Password=***</b>\r\n   at frame"
            closedLastTime: false
        }
    }

    SignalSpy {
        id: closes

        signalName: "closeRequested"
    }

    TestCase {
        name: "CrashWindow"
        when: windowShown

        function makePane(properties) {
            const pane = createTemporaryObject(paneComponent, root, properties || {});
            closes.clear();
            closes.target = pane;
            ShellHarness.clear();
            pane.forceActiveFocus();
            waitForRendering(pane);
            return pane;
        }

        function textOf(pane, name) {
            return findChild(pane, name).text;
        }

        function test_wording_data() {
            return [
                {
                    tag: "KeptGoing", closedLastTime: false,
                    heading: "Wrenhold Ondrel hit a problem it did not expect",
                    note: "You can keep working, but if something looks wrong, close the app and open it again. "
                          + "To help us fix it, copy the details and send them to support@wrenhold.example."
                },
                {
                    tag: "ClosedLastTime", closedLastTime: true,
                    heading: "Wrenhold Ondrel closed unexpectedly last time",
                    note: "Here is what happened. To help us fix it, copy the details and send them to "
                          + "support@wrenhold.example."
                }
            ];
        }

        function test_wording(data) {
            const pane = makePane({ closedLastTime: data.closedLastTime });
            compare(textOf(pane, "HeadingText"), data.heading);
            compare(textOf(pane, "NoteText"), data.note);
            compare(textOf(pane, "PrivacyText"), "The details hold no passwords, connection strings or tokens.");
            compare(findChild(pane, "HeadingText").font.pixelSize, WrenholdStyles.heading.fontSize);
            compare(findChild(pane, "PrivacyText").color, WrenholdStyles.muted.foreground);
        }

        function test_details_are_read_only_plain_text_without_wrapping() {
            const box = findChild(makePane(), "DetailsBox");
            compare(box.text, "std::runtime_error: <b>Password=***</b>\n   at frame");
            compare(box.textFormat, TextEdit.PlainText);
            verify(box.readOnly);
            compare(box.wrapMode, TextEdit.NoWrap);
            compare(box.font.family, WrenholdStyles.monoFamily);
            compare(box.font.pixelSize, 12);
        }

        function test_copy_data() {
            return [
                { tag: "Details", details: "It broke.\r\nHere.", copied: "It broke.\nHere." },
                { tag: "Empty", details: "", copied: "" }
            ];
        }

        function test_copy(data) {
            const pane = makePane({ details: data.details });
            ShellHarness.setClipboard("before");
            compare(textOf(pane, "StatusText"), "");
            mouseClick(findChild(pane, "CopyButton"));
            compare(ShellHarness.clipboard(), data.copied);
            compare(textOf(pane, "StatusText"), "Copied.");
        }

        function test_email_writes_to_support_with_the_crash_subject_data() {
            return [
                { tag: "Named", name: "Wrenhold Ondrel",
                  subject: "Wrenhold%20Ondrel%20" + CrashSupport.version + "%20crash" },
                { tag: "Unnamed", name: "", subject: "Wrenhold%20crash" }
            ];
        }

        function test_email_writes_to_support_with_the_crash_subject(data) {
            const pane = makePane({ applicationName: data.name });
            const email = findChild(pane, "EmailButton");
            compare(findChild(email, "ToolTip").text, "Write to support@wrenhold.example, then paste the details");
            mouseClick(email);
            compare(ShellHarness.opened.length, 1);
            compare(ShellHarness.opened[0], "mailto:support@wrenhold.example?subject=" + data.subject);
        }

        function test_open_logs_folder() {
            mouseClick(findChild(makePane(), "LogsButton"));
            compare(ShellHarness.opened.length, 1);
            verify(ShellHarness.opened[0].startsWith("file:///"), ShellHarness.opened[0]);
            verify(ShellHarness.opened[0].endsWith("/Wrenhold/logs"), ShellHarness.opened[0]);
        }

        function test_close_is_the_default_data() {
            return [
                { tag: "Return", key: Qt.Key_Return },
                { tag: "Enter", key: Qt.Key_Enter },
                { tag: "Escape", key: Qt.Key_Escape }
            ];
        }

        function test_close_is_the_default(data) {
            const pane = makePane();
            verify(findChild(pane, "CloseButton").activeFocus);
            keyClick(data.key);
            compare(closes.count, 1);
        }

        function test_close_button() {
            mouseClick(findChild(makePane(), "CloseButton"));
            compare(closes.count, 1);
        }
    }
}
