import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Testing

// The about window's content: the name, version and note, the two links and what they open, and
// Enter and Escape closing.
Item {
    id: root

    width: 480
    height: 400

    Component {
        id: paneComponent

        AboutPane {
            width: 480
            applicationName: "Wrenhold Ondrel"
            note: "Watches <b>servers</b> & sites."
        }
    }

    SignalSpy {
        id: closes

        signalName: "closeRequested"
    }

    TestCase {
        name: "AboutWindow"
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

        function test_wording_data() {
            return [
                { tag: "Version", version: "1.4.0", line: "Version 1.4.0",
                  subject: "Wrenhold%20Ondrel%201.4.0" },
                { tag: "NoVersion", version: "", line: "Version unknown", subject: "Wrenhold%20Ondrel" }
            ];
        }

        function test_wording(data) {
            const pane = makePane({ version: data.version });
            compare(findChild(pane, "NameText").text, "Wrenhold Ondrel");
            compare(findChild(pane, "NameText").font.pixelSize, WrenholdStyles.heading.fontSize);
            compare(findChild(pane, "VersionText").text, data.line);
            compare(findChild(pane, "VersionText").color, WrenholdStyles.muted.foreground);
            const note = findChild(pane, "NoteText");
            compare(note.text, "Watches <b>servers</b> & sites.");
            compare(note.textFormat, Text.PlainText);

            compare(findChild(pane, "WebsiteLink").text, "wrenhold.example");
            compare(findChild(pane, "SupportLink").text, "support@wrenhold.example");
            mouseClick(findChild(pane, "SupportLink"));
            compare(ShellHarness.opened.length, 1);
            compare(ShellHarness.opened[0], "mailto:support@wrenhold.example?subject=" + data.subject);
            compare(closes.count, 0);
        }

        function test_the_version_is_the_programs_own() {
            const pane = makePane();
            compare(pane.version, AboutInfo.version);
            verify(/^\d+\.\d+\.\d+$/.test(AboutInfo.version), AboutInfo.version);
        }

        function test_the_website_link_opens_the_web_site() {
            const pane = makePane();
            mouseClick(findChild(pane, "WebsiteLink"));
            compare(ShellHarness.opened.length, 1);
            compare(ShellHarness.opened[0], "https://wrenhold.example");
        }

        function test_keys_and_close_button_close_data() {
            return [{ tag: "Return", key: Qt.Key_Return }, { tag: "Enter", key: Qt.Key_Enter },
                    { tag: "Escape", key: Qt.Key_Escape }, { tag: "CloseButton", key: 0 }];
        }

        function test_keys_and_close_button_close(data) {
            const pane = makePane();
            if (data.key === 0) {
                mouseClick(findChild(pane, "CloseButton"));
            } else {
                keyClick(data.key);
            }
            compare(closes.count, 1);
            compare(ShellHarness.opened.length, 0);
        }
    }
}
