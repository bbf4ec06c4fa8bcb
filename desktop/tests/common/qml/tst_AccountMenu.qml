import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Testing

// The account button and its menu over account models in each state: the accent and the photo or
// glyph, the entries shown and their enabled rules, cancelling a sign-in, and the settings event.
Item {
    id: root

    width: 400
    height: 400

    Component {
        id: menuComponent

        AccountMenu {
            x: 200
            updates: AccountHarness.updates
        }
    }

    SignalSpy {
        id: settingsClicks

        signalName: "settingsClick"
    }

    TestCase {
        name: "AccountMenu"
        when: windowShown

        function makeMenu(model) {
            const button = createTemporaryObject(menuComponent, root, { model: model });
            settingsClicks.clear();
            settingsClicks.target = button;
            waitForRendering(button);
            return button;
        }

        function openMenu(button) {
            mouseClick(button);
            const menu = findChild(button, "AccountMenu");
            tryCompare(menu, "opened", true);
            return menu;
        }

        // The names of the entries shown, in order; a separator is "-".
        function shownEntries(menu) {
            const names = [];
            for (let i = 0; i < menu.count; ++i) {
                const item = menu.itemAt(i);
                if (item.visible) names.push(item.objectName);
            }
            return names;
        }

        function item(button, name) {
            return findChild(findChild(button, "AccountMenu"), name);
        }

        function test_signed_out() {
            const button = makeMenu(AccountHarness.signedOut());
            verify(!button.highlighted);
            compare(button.Accessible.name, "Account");
            compare(findChild(button, "ToolTip").text, "Not signed in");
            compare(button.width, 34);
            verify(findChild(button, "PersonGlyph").visible);
            verify(!findChild(button, "PhotoFrame").visible);

            const menu = openMenu(button);
            compare(shownEntries(menu), ["SignInItem", "UpdateItem", "SettingsItem"]);
            compare(item(button, "SignInItem").text, "Sign in");
            compare(item(button, "UpdateItem").text, "Check for updates...");
            compare(item(button, "SettingsItem").text, "Settings...");
            verify(item(button, "SignInItem").enabled);
            menu.close();
        }

        function test_signed_in_with_a_photo() {
            const model = AccountHarness.signedIn(true, "tenant-a");
            const button = makeMenu(model);
            verify(button.highlighted);
            compare(findChild(button, "ToolTip").text, "Signed in as jane.doe@example.com");
            verify(!findChild(button, "PersonGlyph").visible);
            const frame = findChild(button, "PhotoFrame");
            verify(frame.visible);
            const centre = frame.mapToItem(root, 17, 17);
            const corner = frame.mapToItem(root, 1, 1);
            tryVerify(function() {
                const picture = grabImage(root);
                return Qt.colorEqual(picture.pixel(centre.x, centre.y), "red")
                        && !Qt.colorEqual(picture.pixel(corner.x, corner.y), "red");
            }, 5000, "the photo fills the circle and the corners stay clear");

            const menu = openMenu(button);
            compare(shownEntries(menu), ["AccountHeader", "AccountSeparator", "UpdateItem", "SettingsItem",
                                         "SignOutItem"]);
            verify(!item(button, "AccountHeader").enabled, "the header only informs");
            compare(item(button, "AccountLine").text, "Signed in as jane.doe@example.com");
            compare(item(button, "AccountLine").font.weight, Font.DemiBold);
            compare(item(button, "TenantLine").text, "Tenant tenant-a");
            verify(item(button, "TenantLine").visible);
            compare(item(button, "TenantLine").font.pixelSize, 12);
            compare(item(button, "SignOutItem").text, "Sign out");
            verify(item(button, "SignOutItem").enabled);

            item(button, "SignOutItem").triggered();
            tryCompare(model, "isSignedIn", false);
            verify(!button.highlighted);
        }

        function test_signed_in_through_az_login_shows_no_tenant() {
            const button = makeMenu(AccountHarness.throughAzureCli());
            verify(button.highlighted);
            verify(findChild(button, "PersonGlyph").visible);
            const menu = openMenu(button);
            compare(item(button, "AccountLine").text, "Signed in through az login");
            verify(!item(button, "TenantLine").visible);
            compare(shownEntries(menu), ["AccountHeader", "AccountSeparator", "UpdateItem", "SettingsItem",
                                         "SignOutItem"]);
            menu.close();
        }

        function test_a_running_sign_in_can_be_cancelled() {
            const model = AccountHarness.signedOut();
            const button = makeMenu(model);
            verify(AccountHarness.startSignIn());
            const menu = openMenu(button);
            compare(shownEntries(menu), ["SignInItem", "CancelSignInItem", "UpdateItem", "SettingsItem"]);
            verify(!item(button, "SignInItem").enabled, "no second sign-in while one runs");
            compare(item(button, "CancelSignInItem").text, "Cancel sign in");
            verify(item(button, "CancelSignInItem").enabled);

            item(button, "CancelSignInItem").triggered();
            tryCompare(model, "isBusy", false);
            compare(model.error, "", "a cancelled sign-in shows no message");
            verify(!model.isSignedIn);
            verify(!item(button, "CancelSignInItem").visible);
            verify(item(button, "SignInItem").enabled);
            menu.close();
        }

        function test_check_for_updates_opens_the_update_window() {
            const button = makeMenu(AccountHarness.signedOut());
            const menu = openMenu(button);
            verify(item(button, "UpdateItem").enabled);
            mouseClick(item(button, "UpdateItem"));
            tryVerify(function() { return AccountHarness.windowTitles().indexOf("Check for updates") >= 0; });
            AccountHarness.closeWindows("Check for updates");
            tryVerify(function() { return AccountHarness.windowTitles().indexOf("Check for updates") < 0; });
            compare(settingsClicks.count, 0);
        }

        function test_settings_raises_the_settings_event() {
            const button = makeMenu(AccountHarness.signedOut());
            const menu = openMenu(button);
            mouseClick(item(button, "SettingsItem"));
            compare(settingsClicks.count, 1);
            tryCompare(menu, "opened", false);
        }
    }
}
