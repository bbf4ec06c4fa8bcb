import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Testing
import "PlainText.js" as PlainText

// The drop-down lists of the settings windows draw their entries as plain text: a model id that a
// provider lists with markup in it, and markup in any other list, shows as its characters and never
// fetches the picture it names.
Item {
    id: root

    width: 600
    height: 900

    Component {
        id: settingsComponent

        SettingsPane {
            width: 560
        }
    }

    Component {
        id: assistantComponent

        AssistantSettingsPane {
            width: 560
        }
    }

    TestCase {
        id: test

        name: "PlainLists"
        when: windowShown

        function cleanup() {
            AssistantSettingsHarness.listed = ["model-new", "model-old"];
        }

        function settingsPane() {
            return createTemporaryObject(settingsComponent, root, { model: SettingsHarness.open(false, 0, "") });
        }

        function assistantPane(key) {
            AssistantSettingsHarness.hold = false;
            const pane = createTemporaryObject(assistantComponent, root, { model: AssistantSettingsHarness.open(key) });
            // The settings are read off the Qt thread, and the pane's controls wait for them.
            tryVerify(() => !pane.model.isLoading, 10000, "the settings were read");
            return pane;
        }

        function box(pane, name) {
            const found = findChild(pane, name);
            verify(found, name);
            return found;
        }

        // Fills the drop-down with markup, as a list of the model's would.
        function fed(pane, name) {
            const found = box(pane, name);
            found.model = PlainText.markup(AssistantHarness.server);
            return found;
        }

        // The model drop-down with what the provider lists.
        function listed(pane) {
            AssistantSettingsHarness.listed = PlainText.markup(AssistantHarness.server);
            mouseClick(box(pane, "ListModelsButton"));
            const found = box(pane, "ModelBox");
            tryCompare(found, "count", 2, 5000);
            return found;
        }

        function test_a_list_shows_markup_as_its_characters_data() {
            return [
                { tag: "theme", open: () => fed(settingsPane(), "ThemeBox") },
                { tag: "provider", open: () => fed(assistantPane(""), "ProviderBox") },
                { tag: "model ids the provider lists", open: () => listed(assistantPane("sk-saved")) }
            ];
        }

        function test_a_list_shows_markup_as_its_characters(data) {
            const before = AssistantHarness.fetched;
            const shown = data.open();
            waitForRendering(shown);
            const entries = PlainText.openEntries(test, shown);
            waitForRendering(entries);
            PlainText.verifyPlain(test, entries, PlainText.markup(AssistantHarness.server), data.tag);
            compare(entries.count, 2);
            // A picture read as markup would be asked for as soon as the entry is laid out.
            wait(200);
            compare(AssistantHarness.fetched, before, "the drop-down fetched the picture");
            shown.popup.close();
        }
    }
}
