import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing

// The new project window: what a new window shows, what each kind asks for, what OK hands the
// validator, and how the window answers the validator.
Item {
    id: root

    width: 200
    height: 100

    Component {
        id: projectWindow

        ProjectWindow {}
    }

    Component {
        id: bareModel

        ProjectWindowModel {}
    }

    DialogTestCase {
        name: "ProjectWindow"
        dialog: projectWindow
        owner: root

        function init() {
            DialogHarness.reset();
        }

        function openNew() {
            return open(DialogHarness.projectModel());
        }

        function test_a_new_window_data() {
            return [
                { tag: "heading", name: "Heading", property: "text", value: "New project" },
                { tag: "kind", name: "KindBox", property: "currentText",
                  value: "A web page: its status code and how long it takes" },
                { tag: "address label", name: "AddressLabel", property: "text", value: "Address" },
                { tag: "address example", name: "AddressBox", property: "placeholderText",
                  value: "Such as https://shop.example.com/" },
                { tag: "project example", name: "ProjectBox", property: "placeholderText", value: "Such as Production" },
                { tag: "project note", name: "ProjectNote", property: "text",
                  value: "The project file is saved under this name in Wrenhold's folder." },
                { tag: "name example", name: "NameBox", property: "placeholderText",
                  value: "The name Ondrel shows and alerts with, such as Shop" },
                { tag: "name note", name: "NameNote", property: "text", value: "The address when left empty." },
                { tag: "group example", name: "GroupBox", property: "placeholderText",
                  value: "A group for it, such as Production. Can be left empty" },
                { tag: "store", name: "StoreBox", property: "checked", value: false },
                { tag: "store text", name: "StoreBox", property: "text",
                  value: "Keep the history in a database, which I pick next" },
                { tag: "no problem", name: "Problem", property: "visible", value: false },
                { tag: "focus", name: "ProjectBox", property: "activeFocus", value: true }
            ];
        }

        function test_a_new_window(data) {
            compare(control(openNew(), data.name)[data.property], data.value);
        }

        // The text item a text box draws its watermark with.
        function watermarkOf(box) {
            for (let i = 0; i < box.children.length; ++i) {
                const child = box.children[i];
                if (child.text === box.placeholderText && child.truncated !== undefined) return child;
            }
            return null;
        }

        function test_every_watermark_fits_its_box_uncut() {
            const window = openNew();
            const kinds = control(window, "KindBox");
            for (let kind = 0; kind < kinds.count; ++kind) {
                kinds.currentIndex = kind;
                for (const name of ["ProjectBox", "AddressBox", "NameBox", "GroupBox"]) {
                    const box = control(window, name);
                    const watermark = watermarkOf(box);
                    verify(watermark !== null, name + " draws no watermark");
                    verify(!watermark.truncated, name + " cuts its watermark: " + box.placeholderText);
                    verify(watermark.implicitWidth <= box.width - box.leftPadding - box.rightPadding,
                           name + "'s watermark is wider than the box: " + box.placeholderText);
                }
            }
        }

        function test_the_kind_list_offers_five_kinds_in_order() {
            compare(control(openNew(), "KindBox").model, [
                "A web page: its status code and how long it takes",
                "A host that answers a ping",
                "A certificate on a host, port 443, for the day it expires",
                "A domain, for the day it expires",
                "A DNS name that must resolve"
            ]);
        }

        function test_each_kind_labels_the_address_and_reaches_the_validator_data() {
            return [
                { tag: "url", position: 0, label: "Address", example: "Such as https://shop.example.com/" },
                { tag: "ping", position: 1, label: "Host", example: "Such as web01 or 10.0.0.5" },
                { tag: "certificate", position: 2, label: "Host", example: "Such as mail.example.com" },
                { tag: "domain", position: 3, label: "Domain", example: "Such as example.com" },
                { tag: "dns", position: 4, label: "Name", example: "Such as www.example.com" }
            ];
        }

        function test_each_kind_labels_the_address_and_reaches_the_validator(data) {
            const window = openNew();
            const address = control(window, "AddressBox");
            address.text = "web01";
            control(window, "KindBox").currentIndex = 4 - data.position;
            control(window, "KindBox").currentIndex = data.position;
            compare(control(window, "AddressLabel").text, data.label);
            compare(address.placeholderText, data.example);
            compare(address.text, "web01", "the typed address stays");
            keyClick(Qt.Key_Return);
            compare(DialogHarness.checks, 1);
            compare(DialogHarness.fields.kind, data.tag);
        }

        function test_ok_hands_the_fields_as_typed() {
            const window = openNew();
            type(" Production ");
            control(window, "AddressBox").text = " https://shop.example.com/ ";
            control(window, "NameBox").text = " Shop ";
            control(window, "GroupBox").text = "";
            mouseClick(control(window, "StoreBox"));
            mouseClick(control(window, "AcceptButton"));
            compare(DialogHarness.fields, {
                project: " Production ",
                name: " Shop ",
                kind: "url",
                address: " https://shop.example.com/ ",
                group: "",
                withStore: true
            });
        }

        function test_a_refusal_shows_the_validators_problem_until_a_later_ok_is_taken() {
            const window = openNew();
            const problem = control(window, "Problem");
            const heightBefore = window.height;
            DialogHarness.problem = "Type a name for the project.";
            keyClick(Qt.Key_Return);
            verify(window.visible);
            verify(problem.visible);
            compare(problem.text, "Type a name for the project.");
            compare(problem.textFormat, Text.PlainText);
            verify(Qt.colorEqual(problem.color, WrenholdStyles.error.foreground));
            tryVerify(() => window.height > heightBefore, 1000, "the window grows to show the problem");

            DialogHarness.problem = "A project called Web is already there, at /home/ann/Web.ondrel.json. Open it, or pick another name.";
            keyClick(Qt.Key_Return);
            compare(problem.text, "A project called Web is already there, at /home/ann/Web.ondrel.json. Open it, or pick another name.");
            compare(DialogHarness.projectAnswer(window.viewModel), null);

            DialogHarness.problem = "";
            type("Web2");
            keyClick(Qt.Key_Return);
            verify(!window.visible);
            compare(DialogHarness.checks, 3);
            compare(DialogHarness.projectAnswer(window.viewModel), { name: "Web2", path: "/projects/Web2.ondrel.json" });
        }

        function test_a_failing_validator_shows_its_message_and_stays_open() {
            const window = openNew();
            DialogHarness.failure = "The projects folder cannot be read.";
            keyClick(Qt.Key_Return);
            verify(window.visible);
            compare(control(window, "Problem").text, "The projects folder cannot be read.");
        }

        function test_a_window_without_a_validator_asks_for_the_name_and_what_to_watch() {
            const model = createTemporaryObject(bareModel, root);
            const window = open(model);
            compare(control(window, "KindBox").currentIndex, -1);
            compare(control(window, "AddressLabel").text, "Address");
            keyClick(Qt.Key_Return);
            verify(window.visible);
            compare(control(window, "Problem").text, "Type the project's name and what to watch.");
            compare(DialogHarness.projectAnswer(model), null);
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
            type("Web");
            data.cancel(window);
            verify(!window.visible);
            compare(DialogHarness.checks, 0);
            compare(DialogHarness.projectAnswer(window.viewModel), null);
        }
    }
}
