import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtTest
import Wrenhold.Common
import Wrenhold.Testing

// The about window's content: the name, version and note, the two links and what they open, and
// Enter and Escape closing.
Item {
    id: root

    width: 480
    height: 400
    Universal.theme: WrenholdStyles.universalTheme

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

        // The relative luminance of a colour and the contrast of two, as the accessibility guidelines
        // define them.
        function luminance(colour) {
            const linear = c => c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
            return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
        }

        function contrast(a, b) {
            const lighter = Math.max(luminance(a), luminance(b));
            const darker = Math.min(luminance(a), luminance(b));
            return (lighter + 0.05) / (darker + 0.05);
        }

        function test_links_are_readable_in_either_theme_data() {
            return [{ tag: "Light", dark: false }, { tag: "Dark", dark: true }];
        }

        function test_links_are_readable_in_either_theme(data) {
            WrenholdStyles.dark = data.dark;
            try {
                const pane = makePane();
                for (const name of ["WebsiteLink", "SupportLink"]) {
                    const label = findChild(pane, name).contentItem;
                    const ratio = contrast(label.color, label.Universal.background);
                    verify(ratio >= 4.5, name + " " + label.color + " on " + label.Universal.background + " is "
                           + ratio.toFixed(2) + ":1");
                }
            } finally {
                WrenholdStyles.dark = false;
            }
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
