import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing
import "../../common/qml/PlainText.js" as PlainText

// Names and lists from outside are drawn as their characters: markup in a project's, a monitor's or
// a channel's name, or in an alert, shows as text in the main window's lists, every drop-down of the
// dialogs and the monitor page draws its entries as plain text, and none of them fetches the picture
// the markup names. A very long name is shown cut, while the model keeps it whole.
Item {
    id: root

    width: 900
    height: 700

    Component {
        id: mainComponent

        MainWindow {}
    }

    Component {
        id: projectComponent

        ProjectWindow {}
    }

    Component {
        id: serverComponent

        ServerWindow {}
    }

    Component {
        id: incidentComponent

        IncidentWindow {}
    }

    Component {
        id: pageComponent

        MonitorView {
            anchors.fill: parent
        }
    }

    TestCase {
        id: test

        name: "PlainLists"
        when: windowShown

        readonly property var markup: PlainText.markup(WebHarness.server)
        readonly property string ellipsis: "\u2026"

        function mainWindow(projects) {
            const window = createTemporaryObject(mainComponent, null, {
                viewModel: MainWindowHarness.open(projects),
                updates: MainWindowHarness.updates
            });
            window.show();
            tryVerify(() => window.visible);
            return window;
        }

        function part(window, name) {
            const found = findChild(window.contentItem.parent, name);
            verify(found !== null, "the window has no " + name);
            return found;
        }

        // A dialog window over the model, shown; the named drop-down in it.
        function dialogBox(component, viewModel, name) {
            const window = createTemporaryObject(component, root, { viewModel: viewModel });
            window.show();
            tryVerify(() => window.visible);
            const found = findChild(window.contentItem, name);
            verify(found !== null, "the window has no " + name);
            return found;
        }

        // A monitor page over the page model; the named drop-down on it.
        function pageBox(page, name) {
            const view = createTemporaryObject(pageComponent, root, { model: page });
            waitForRendering(view);
            const found = findChild(view, name);
            verify(found !== null, "the page has no " + name);
            return found;
        }

        function test_the_main_windows_lists_show_markup_as_its_characters() {
            const before = WebHarness.fetched;
            const window = mainWindow([{ file: "markup.ondrel.json", name: markup[1], monitors: markup }]);
            MainWindowHarness.addAlert(markup[0], "critical", markup[1]);
            MainWindowHarness.addChannel(markup[0]);
            MainWindowHarness.addChannel(markup[1]);
            const lists = [
                { name: "ProjectList", texts: [markup[1]] },
                { name: "MonitorList", texts: markup },
                { name: "AlertList", texts: markup },
                { name: "ChannelList", texts: markup }
            ];
            for (const list of lists) {
                const view = part(window, list.name);
                tryVerify(() => view.count > 0, 5000, list.name + " fills");
                view.forceLayout();
                waitForRendering(view);
                PlainText.verifyPlain(test, view, list.texts, list.name);
            }
            wait(200);
            compare(WebHarness.fetched, before, "a list fetched the picture");
        }

        function test_a_drop_down_shows_markup_as_its_characters_data() {
            return [
                { tag: "project window's kinds",
                  open: () => dialogBox(projectComponent, DialogHarness.projectModel(), "KindBox") },
                { tag: "history store window's sign-ins",
                  open: () => dialogBox(serverComponent, DialogHarness.serverModel("History store for Shop"), "SignInBox") },
                { tag: "incident window's states",
                  open: () => dialogBox(incidentComponent, DialogHarness.incidentModel("New incident", "", true, 0, false),
                                        "StateBox") },
                { tag: "page's host report range", open: () => pageBox(MonitorPageHarness.pageOf("host", false), "HostHours") },
                { tag: "page's response time range", open: () => pageBox(MonitorPageHarness.page(true), "ResponseHours") },
                { tag: "page's maintenance length", open: () => pageBox(MonitorPageHarness.page(true), "MaintenanceLength") }
            ];
        }

        function test_a_drop_down_shows_markup_as_its_characters(data) {
            const before = WebHarness.fetched;
            const box = data.open();
            box.model = markup;
            const entries = PlainText.openEntries(test, box);
            waitForRendering(entries);
            compare(entries.count, 2);
            PlainText.verifyPlain(test, entries, markup, data.tag);
            // A picture read as markup would be asked for as soon as its entry is laid out.
            wait(200);
            compare(WebHarness.fetched, before, "the drop-down fetched the picture");
            box.popup.close();
        }

        // A name far too long to draw, with "Web" beside it in the same list.
        function test_a_very_long_name_is_shown_cut_and_kept_whole_data() {
            return [
                { tag: "project", list: "ProjectList", channels: [],
                  projects: whole => [{ file: "long.ondrel.json", name: whole, monitors: ["Db"] },
                                      { file: "web.ondrel.json", name: "Web", monitors: ["Db"] }] },
                { tag: "monitor", list: "MonitorList", channels: [],
                  projects: whole => [{ file: "long.ondrel.json", name: "Shop", monitors: [whole, "Web"] }] },
                { tag: "channel", list: "ChannelList", channels: ["long", "Web"],
                  projects: () => [{ file: "long.ondrel.json", name: "Shop", monitors: ["Db"] }] }
            ];
        }

        function test_a_very_long_name_is_shown_cut_and_kept_whole(data) {
            const whole = "Checkout " + "x".repeat(20000);
            const window = mainWindow(data.projects(whole));
            for (const channel of data.channels)
                MainWindowHarness.addChannel(channel === "long" ? whole : channel);
            const list = part(window, data.list);
            tryCompare(list, "count", 2, 5000);
            list.forceLayout();
            const rows = [list.itemAtIndex(0), list.itemAtIndex(1)];
            // A row is found by its model's name, so the long one is found only while its model
            // holds the whole name.
            const row = name => {
                const found = rows.find(shown => shown.item.name === name);
                verify(found !== undefined, "no row holds " + name.slice(0, 20));
                return findChild(found.contentItem, "Name");
            };

            const cut = row(whole);
            compare(cut.text.length, 300);
            verify(cut.text.endsWith(ellipsis), cut.text.slice(-10));
            compare(cut.text.slice(0, -1), whole.slice(0, 299));
            compare(row("Web").text, "Web");
        }

        function test_a_tooltip_shows_a_short_text_whole_and_a_long_one_cut_data() {
            return [
                { tag: "short", text: "Checkout at https://shop.example.test/", shown: "Checkout at https://shop.example.test/" },
                { tag: "long", text: "y".repeat(50000), shown: "y".repeat(1999) + "\u2026" }
            ];
        }

        function test_a_tooltip_shows_a_short_text_whole_and_a_long_one_cut(data) {
            const window = mainWindow([{ file: "tips.ondrel.json", name: "Shop", monitors: [data.text] }]);
            const list = part(window, "MonitorList");
            tryCompare(list, "count", 1, 5000);
            list.forceLayout();
            mouseClick(list.itemAtIndex(0));
            tryVerify(() => part(window, "PageHost").item !== null);
            const name = findChild(part(window, "PageHost").item, "MonitorName");
            verify(name !== null);
            compare(name.tip, data.text, "the tooltip is given the whole name");
            compare(findChild(name, "ToolTipText").text, data.shown);
        }
    }
}
