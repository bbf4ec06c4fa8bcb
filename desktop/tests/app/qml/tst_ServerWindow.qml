import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing

// The history store window: what a new window shows, the fields each sign-in shows, what OK hands
// the validator, and how the window answers the validator.
Item {
    id: root

    width: 200
    height: 100

    Component {
        id: serverWindow

        ServerWindow {}
    }

    Component {
        id: bareModel

        ServerWindowModel {}
    }

    DialogTestCase {
        name: "ServerWindow"
        dialog: serverWindow
        owner: root

        function init() {
            DialogHarness.reset();
        }

        function openNew() {
            return open(DialogHarness.serverModel("History store for <b>Web</b>"));
        }

        function pick(window, position) {
            control(window, "SignInBox").currentIndex = position;
        }

        function test_a_new_window_data() {
            return [
                { tag: "title", name: "", property: "title", value: "History store" },
                { tag: "heading", name: "Heading", property: "text", value: "History store for <b>Web</b>" },
                { tag: "heading is plain text", name: "Heading", property: "textFormat", value: Text.PlainText },
                { tag: "sign-in", name: "SignInBox", property: "currentText", value: "Windows: the account Ondrel runs as" },
                { tag: "database", name: "DatabaseBox", property: "text", value: "WrenholdMonitor" },
                { tag: "server example", name: "ServerBox", property: "placeholderText",
                  value: "Such as sqlhost, sqlhost\\live, sqlhost,1433 or db1.database.windows.net" },
                { tag: "login example", name: "UserBox", property: "placeholderText", value: "Such as monitor" },
                { tag: "trust", name: "TrustBox", property: "checked", value: false },
                { tag: "trust text", name: "TrustBox", property: "text",
                  value: "Trust the server's certificate (only for servers on your own network)" },
                { tag: "no login field", name: "UserPanel", property: "visible", value: false },
                { tag: "no client id field", name: "ClientPanel", property: "visible", value: false },
                { tag: "no problem", name: "Problem", property: "visible", value: false },
                { tag: "focus", name: "ServerBox", property: "activeFocus", value: true }
            ];
        }

        function test_a_new_window(data) {
            const window = openNew();
            const item = data.name === "" ? window : control(window, data.name);
            compare(item[data.property], data.value);
        }

        function test_the_sign_in_list_offers_four_ways_in_order() {
            compare(control(openNew(), "SignInBox").model, [
                "Windows: the account Ondrel runs as",
                "Entra: your Wrenhold account",
                "A SQL login",
                "Azure managed identity, for a collector in Azure"
            ]);
        }

        // signIn is the MonitorSignIn value the validator gets.
        function test_each_sign_in_shows_its_fields_and_reaches_the_validator_data() {
            return [
                { tag: "Windows", position: 0, user: false, client: false, signIn: 1 },
                { tag: "Entra", position: 1, user: false, client: false, signIn: 0 },
                { tag: "SQL login", position: 2, user: true, client: false, signIn: 3 },
                { tag: "managed identity", position: 3, user: false, client: true, signIn: 2 }
            ];
        }

        function test_each_sign_in_shows_its_fields_and_reaches_the_validator(data) {
            const window = openNew();
            pick(window, 3 - data.position);
            pick(window, data.position);
            compare(control(window, "UserPanel").visible, data.user);
            compare(control(window, "ClientPanel").visible, data.client);
            keyClick(Qt.Key_Return);
            compare(DialogHarness.checks, 1);
            compare(DialogHarness.fields.signIn, data.signIn);
        }

        function test_the_sign_in_list_is_as_wide_as_the_column() {
            const window = openNew();
            compare(control(window, "SignInBox").width, control(window, "ServerBox").width);
            compare(control(window, "ServerBox").width, window.width - 40);
        }

        function test_ok_hands_the_fields_as_typed_hidden_ones_too() {
            const window = openNew();
            type("  sql01\\live ");
            pick(window, 2);
            control(window, "UserBox").text = " monitor ";
            pick(window, 3);
            control(window, "ClientBox").text = "11111111-2222-3333-4444-555555555555";
            pick(window, 0);
            control(window, "DatabaseBox").text = "";
            mouseClick(control(window, "TrustBox"));
            mouseClick(control(window, "AcceptButton"));
            compare(DialogHarness.fields, {
                server: "  sql01\\live ",
                database: "",
                signIn: 1,
                user: " monitor ",
                clientId: "11111111-2222-3333-4444-555555555555",
                trust: true
            });
        }

        function test_an_accepted_ok_closes_with_the_validators_server() {
            const window = openNew();
            type("sql01");
            keyClick(Qt.Key_Enter);
            verify(!window.visible);
            compare(DialogHarness.serverAnswer(window.viewModel), { server: "sql01", database: "WrenholdMonitor" });
        }

        function test_a_refusal_shows_the_validators_problem_until_a_later_ok_is_taken() {
            const window = openNew();
            const problem = control(window, "Problem");
            DialogHarness.problem = "Type the server's name, such as <b>sqlhost</b>.";
            keyClick(Qt.Key_Return);
            verify(window.visible);
            verify(problem.visible);
            compare(problem.text, "Type the server's name, such as <b>sqlhost</b>.");
            compare(problem.textFormat, Text.PlainText);
            verify(Qt.colorEqual(problem.color, WrenholdStyles.error.foreground));
            compare(DialogHarness.serverAnswer(window.viewModel), null);

            DialogHarness.problem = "The database name is too long.";
            keyClick(Qt.Key_Return);
            compare(problem.text, "The database name is too long.", "the latest problem shows");

            DialogHarness.problem = "";
            type("sql01");
            keyClick(Qt.Key_Return);
            verify(!window.visible);
            compare(DialogHarness.checks, 3);
            compare(DialogHarness.serverAnswer(window.viewModel).server, "sql01");
        }

        function test_a_failing_validator_shows_its_message_and_stays_open() {
            const window = openNew();
            DialogHarness.failure = "The project folder cannot be read.";
            keyClick(Qt.Key_Return);
            verify(window.visible);
            compare(control(window, "Problem").text, "The project folder cannot be read.");
            compare(DialogHarness.serverAnswer(window.viewModel), null);
        }

        function test_a_window_without_a_validator_asks_for_the_server() {
            const model = createTemporaryObject(bareModel, root);
            const window = open(model);
            compare(control(window, "Heading").text, "");
            compare(control(window, "SignInBox").currentIndex, -1);
            verify(!control(window, "UserPanel").visible);
            keyClick(Qt.Key_Return);
            verify(window.visible);
            compare(control(window, "Problem").text, "Type the server's name.");
            compare(DialogHarness.serverAnswer(model), null);
        }

        function test_cancelling_answers_nothing_and_checks_nothing_data() {
            return [
                { tag: "Escape", cancel: window => keyClick(Qt.Key_Escape) },
                { tag: "Cancel button", cancel: window => mouseClick(control(window, "CancelButton")) },
                { tag: "close box", cancel: window => window.close() }
            ];
        }

        function test_cancelling_answers_nothing_and_checks_nothing(data) {
            const window = openNew();
            type("sql01");
            data.cancel(window);
            verify(!window.visible);
            compare(DialogHarness.checks, 0);
            compare(DialogHarness.serverAnswer(window.viewModel), null);
        }
    }
}
