import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtTest
import Wrenhold.Common
import Wrenhold.Testing

// The settings window's content over its model: the theme switches the whole application once a
// save goes through, Enter saves and Escape cancels, the fields are bound both ways, and the rules
// file row and the error line show when they should.
Item {
    id: root

    width: 560
    height: 900

    // ThemeChoice numbers.
    readonly property int system: 0
    readonly property int light: 1
    readonly property int dark: 2

    Component {
        id: paneComponent

        SettingsPane {
            width: 560
        }
    }

    SignalSpy {
        id: saves

        signalName: "saved"
    }

    SignalSpy {
        id: cancels

        signalName: "cancelled"
    }

    TestCase {
        name: "SettingsWindow"
        when: windowShown

        function makePane(showRulesFile, theme, rulesFile) {
            const model = SettingsHarness.open(showRulesFile, theme, rulesFile || "");
            const pane = createTemporaryObject(paneComponent, root, { model: model });
            saves.clear();
            saves.target = model;
            cancels.clear();
            cancels.target = pane;
            ShellHarness.clear();
            pane.forceActiveFocus();
            waitForRendering(pane);
            return pane;
        }

        function chooseTheme(pane, name) {
            const box = findChild(pane, "ThemeBox");
            const index = box.model.indexOf(name);
            box.currentIndex = index;
            box.activated(index);
        }

        function save(pane) {
            mouseClick(findChild(pane, "SaveButton"));
        }

        function test_the_theme_switches_at_once_after_a_save() {
            const pane = makePane(false, root.system);
            verify(!AppTheme.dark);
            const note = findChild(pane, "LogsFolderText");
            compare(note.color, WrenholdStyles.muted.foreground);
            const lightMuted = String(WrenholdStyles.muted.foreground);

            chooseTheme(pane, "Dark");
            verify(!WrenholdStyles.dark, "nothing switches before the save");
            save(pane);
            compare(saves.count, 1);
            verify(AppTheme.dark);
            verify(WrenholdStyles.dark);
            compare(WrenholdStyles.universalTheme, Universal.Dark);
            verify(String(note.color) !== lightMuted, "the form's own texts recolour at once");
            compare(note.color, WrenholdStyles.muted.foreground);

            chooseTheme(pane, "Light");
            save(pane);
            verify(!WrenholdStyles.dark);
            compare(WrenholdStyles.universalTheme, Universal.Light);

            chooseTheme(pane, "Dark");
            save(pane);
            chooseTheme(pane, "System");
            save(pane);
            verify(!WrenholdStyles.dark, "the offscreen system draws light");
        }

        function test_the_drop_down_shows_the_stored_theme_data() {
            return [
                { tag: "Light", theme: root.light, index: 0, text: "Light" },
                { tag: "Dark", theme: root.dark, index: 1, text: "Dark" },
                { tag: "System", theme: root.system, index: 2, text: "System" }
            ];
        }

        function test_the_drop_down_shows_the_stored_theme(data) {
            const box = findChild(makePane(false, data.theme), "ThemeBox");
            compare(box.currentIndex, data.index);
            compare(box.currentText, data.text);
            compare(box.count, 3);
            verify(box.width >= 200);
        }

        function test_enter_saves_data() {
            return [
                { tag: "Return", key: Qt.Key_Return },
                { tag: "Enter", key: Qt.Key_Enter }
            ];
        }

        function test_enter_saves(data) {
            const pane = makePane(false, root.system);
            const tenant = findChild(pane, "TenantBox");
            verify(tenant.activeFocus);
            keyClick(Qt.Key_C);
            keyClick(Qt.Key_O);
            keyClick(data.key);
            compare(saves.count, 1);
            compare(cancels.count, 0);
            verify(SettingsHarness.storedText().indexOf("\"tenantId\": \"co\"") >= 0, SettingsHarness.storedText());
        }

        function test_escape_cancels_without_saving() {
            const pane = makePane(false, root.system);
            const before = SettingsHarness.storedText();
            keyClick(Qt.Key_C);
            keyClick(Qt.Key_Escape);
            compare(cancels.count, 1);
            compare(saves.count, 0);
            compare(SettingsHarness.storedText(), before);
        }

        function test_cancel_button_cancels() {
            const pane = makePane(false, root.system);
            mouseClick(findChild(pane, "CancelButton"));
            compare(cancels.count, 1);
            compare(saves.count, 0);
        }

        function test_fields_are_bound_both_ways() {
            const pane = makePane(false, root.system);
            const model = pane.model;
            const tenant = findChild(pane, "TenantBox");
            const azure = findChild(pane, "AzureCliBox");
            const diagnostics = findChild(pane, "DiagnosticsBox");

            keyClick(Qt.Key_X);
            compare(model.tenantId, "x");
            mouseClick(azure);
            verify(model.useAzureCli);
            mouseClick(diagnostics);
            verify(model.diagnostics);

            model.tenantId = "contoso";
            model.useAzureCli = false;
            model.diagnostics = false;
            model.themeIndex = 0;
            compare(tenant.text, "contoso");
            verify(!azure.checked);
            verify(!diagnostics.checked);
            compare(findChild(pane, "ThemeBox").currentIndex, 0);
        }

        function test_the_rules_file_row_shows_only_when_asked_data() {
            return [
                { tag: "Hidden", show: false },
                { tag: "Shown", show: true }
            ];
        }

        function test_the_rules_file_row_shows_only_when_asked(data) {
            const pane = makePane(data.show, root.system, SettingsHarness.rulesFile);
            const group = findChild(pane, "RulesFileGroup");
            compare(group.visible, data.show);
            compare(findChild(pane, "RulesFileBox").text, SettingsHarness.rulesFile);
        }

        function test_a_missing_rules_file_shows_the_error_line_and_keeps_the_window() {
            const pane = makePane(true, root.system);
            const error = findChild(pane, "ErrorText");
            verify(!error.visible);
            findChild(pane, "RulesFileBox").forceActiveFocus();
            keyClick(Qt.Key_Slash);
            keyClick(Qt.Key_X);
            save(pane);
            compare(saves.count, 0);
            verify(error.visible);
            compare(error.text, "Rules file not found: /x");
            compare(error.color, WrenholdStyles.error.foreground);
        }

        function test_browse_opens_the_file_picker() {
            const pane = makePane(true, root.system);
            const picker = findChild(pane, "RulesFilePicker");
            verify(picker);
            compare(picker.title, "Choose a wrenhold.json rules file");
            compare(picker.nameFilters, ["Rules file (*.json)"]);
            mouseClick(findChild(pane, "BrowseButton"));
            tryVerify(() => picker.visible);
            picker.reject();
            tryVerify(() => !picker.visible);
            compare(pane.model.rulesFile, "");
        }

        function test_logs_folder() {
            const pane = makePane(false, root.system);
            const text = findChild(pane, "LogsFolderText");
            compare(text.text, pane.model.logsFolder);
            verify(text.text.endsWith("/Wrenhold/logs"), text.text);
            compare(findChild(text, "ToolTip").text, pane.model.logsFolder);
            compare(text.elide, Text.ElideRight);
            compare(text.font.pixelSize, 12);
            mouseClick(findChild(pane, "LogsButton"));
            compare(ShellHarness.opened.length, 1);
            verify(ShellHarness.opened[0].endsWith("/Wrenhold/logs"), ShellHarness.opened[0]);
        }
    }
}
