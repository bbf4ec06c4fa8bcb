import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Desktop
import Wrenhold.Testing

// What every dialog window shares: its title and fixed width, a height that follows its content,
// no resizing, the accent button that confirms and "Cancel", and rows that fit the window.
Item {
    id: root

    width: 200
    height: 100

    Component {
        id: passwordWindow

        PasswordWindow {
            viewModel: DialogHarness.passwordModel("sql01", "monitor", "The overview needs it.")
        }
    }

    Component {
        id: secretWindow

        SecretWindow {
            viewModel: DialogHarness.secretModel("Password for ftp01", "Saved in the system's secure store.")
        }
    }

    Component {
        id: serverWindow

        ServerWindow {
            viewModel: DialogHarness.serverModel("History store for Web")
        }
    }

    Component {
        id: projectWindow

        ProjectWindow {
            viewModel: DialogHarness.projectModel()
        }
    }

    TestCase {
        name: "DialogWindows"
        when: windowShown

        function init() {
            DialogHarness.reset();
        }

        function table() {
            return [
                { tag: "password", dialog: passwordWindow, title: "SQL login password", width: 460, accept: "OK" },
                { tag: "secret", dialog: secretWindow, title: "Secret", width: 520, accept: "Save" },
                { tag: "history store", dialog: serverWindow, title: "History store", width: 520, accept: "OK" },
                { tag: "new project", dialog: projectWindow, title: "New project", width: 520, accept: "OK" }
            ];
        }

        function shown(dialog) {
            const window = createTemporaryObject(dialog, root);
            window.show();
            tryVerify(() => window.active, 2000, "the window takes the keyboard");
            return window;
        }

        // Every visible item of the window, depth first.
        function visibleItems(item, found) {
            for (let index = 0; index < item.children.length; ++index) {
                const child = item.children[index];
                if (!child.visible)
                    continue;
                found.push(child);
                visibleItems(child, found);
            }
            return found;
        }

        function test_a_dialog_has_a_fixed_width_and_a_title_data() {
            return table();
        }

        function test_a_dialog_has_a_fixed_width_and_a_title(data) {
            const window = shown(data.dialog);
            compare(window.title, data.title);
            compare(window.width, data.width);
            compare(window.minimumWidth, data.width);
            compare(window.maximumWidth, data.width);
            compare(window.minimumHeight, window.height);
            compare(window.maximumHeight, window.height);
            verify(window.flags & Qt.Dialog, "a dialog stays out of the task bar");
        }

        function test_a_dialog_blocks_its_owner_data() {
            return table();
        }

        function test_a_dialog_blocks_its_owner(data) {
            const window = shown(data.dialog);
            compare(window.transientParent, root.Window.window);
            compare(window.modality, Qt.WindowModal);
        }

        function test_the_height_follows_the_content_data() {
            return table();
        }

        function test_the_height_follows_the_content(data) {
            const window = shown(data.dialog);
            const pane = window.contentItem.children[0];
            compare(window.height, pane.implicitHeight);
            const accept = findChild(window.contentItem, "AcceptButton");
            verify(accept.y + accept.height <= pane.availableHeight, "the buttons are inside the window");
        }

        function test_confirm_is_the_accent_button_and_cancel_stands_beside_it_data() {
            return table();
        }

        function test_confirm_is_the_accent_button_and_cancel_stands_beside_it(data) {
            const window = shown(data.dialog);
            const accept = findChild(window.contentItem, "AcceptButton");
            const cancel = findChild(window.contentItem, "CancelButton");
            compare(accept.text, data.accept);
            verify(accept.highlighted);
            compare(cancel.text, "Cancel");
            verify(!cancel.highlighted);
            for (const button of [accept, cancel]) {
                compare(button.leftPadding, 16);
                compare(button.rightPadding, 16);
                compare(button.topPadding, 5);
                compare(button.bottomPadding, 5);
            }
            const acceptRight = accept.mapToItem(window.contentItem, accept.width, 0).x;
            const cancelLeft = cancel.mapToItem(window.contentItem, 0, 0).x;
            compare(cancelLeft - acceptRight, 10);
            compare(cancel.mapToItem(window.contentItem, cancel.width, 0).x, data.width - 20, "the buttons stand at the right");
        }

        function test_every_row_fits_inside_the_margins_data() {
            return table();
        }

        function test_every_row_fits_inside_the_margins(data) {
            const window = shown(data.dialog);
            // The history store window's widest state shows the login field, then the client id's.
            for (const position of data.tag === "history store" ? [2, 3] : [0]) {
                if (data.tag === "history store") {
                    window.viewModel.signIn = position;
                    waitForRendering(window.contentItem);
                }
                for (const item of visibleItems(window.contentItem, [])) {
                    const left = item.mapToItem(window.contentItem, 0, 0).x;
                    verify(left >= 20 || item.width === window.width, item + " starts at " + left);
                    verify(left + item.width <= window.width - 20 || item.width === window.width,
                           item + " " + item.objectName + " ends at " + (left + item.width));
                }
            }
        }
    }
}
