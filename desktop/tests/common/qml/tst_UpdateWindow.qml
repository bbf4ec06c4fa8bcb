import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Testing

// The update window's content over a model checking a loopback feed: the sentence, "Download" only
// for a newer release and what it opens, and Enter and Escape closing.
Item {
    id: root

    width: 480
    height: 300

    Component {
        id: paneComponent

        UpdatePane {
            width: 480
        }
    }

    SignalSpy {
        id: closes

        signalName: "closeRequested"
    }

    TestCase {
        name: "UpdateWindow"
        when: windowShown

        function makePane(feedBody, running) {
            const model = UpdateHarness.open(feedBody, running);
            const pane = createTemporaryObject(paneComponent, root, { model: model });
            closes.clear();
            closes.target = pane;
            ShellHarness.clear();
            pane.forceActiveFocus();
            tryCompare(model, "isBusy", false);
            waitForRendering(pane);
            return pane;
        }

        function test_answer_data() {
            return [
                {
                    tag: "NewerWithDate", feed: '{"version":"1.3.0","date":"2026-03-05"}', running: "1.2.0",
                    text: "Wrenhold 1.3.0 is out, released 5 March 2026. You have 1.2.0.", download: true
                },
                {
                    tag: "NewerWithoutDate", feed: '{"version":"1.3.0"}', running: "1.2.0",
                    text: "Wrenhold 1.3.0 is out. You have 1.2.0.", download: true
                },
                {
                    tag: "Equal", feed: '{"version":"1.2.0"}', running: "1.2.0",
                    text: "You have Wrenhold 1.2.0, the latest.", download: false
                },
                {
                    tag: "Older", feed: '{"version":"1.1.9"}', running: "1.2.0",
                    text: "You have Wrenhold 1.2.0, the latest.", download: false
                },
                {
                    tag: "RunningUnknown", feed: '{"version":"1.3.0"}', running: "unknown",
                    text: "You have Wrenhold unknown, the latest.", download: false
                },
                {
                    // The sentence names the feed that was asked: the loopback one here.
                    tag: "Unreadable", feed: "<html>", running: "1.2.0",
                    text: "{feed host} gave an answer Wrenhold could not read. "
                          + "See https://wrenhold.example/download in a browser.",
                    download: false
                }
            ];
        }

        function test_answer(data) {
            const pane = makePane(data.feed, data.running);
            const text = findChild(pane, "UpdateText");
            compare(text.text, data.text.replace("{feed host}", UpdateHarness.feedUrl().split("/")[2]));
            compare(text.textFormat, Text.PlainText);
            compare(findChild(pane, "DownloadButton").visible, data.download);
            verify(findChild(pane, "CloseButton").visible);
        }

        function test_download_opens_the_download_page_and_closes() {
            const pane = makePane('{"version":"1.3.0"}', "1.2.0");
            mouseClick(findChild(pane, "DownloadButton"));
            compare(ShellHarness.opened.length, 1);
            compare(ShellHarness.opened[0], "https://wrenhold.example/download");
            compare(closes.count, 1);
        }

        function test_keys_and_close_button_close_data() {
            return [{ tag: "Return", key: Qt.Key_Return }, { tag: "Enter", key: Qt.Key_Enter },
                    { tag: "Escape", key: Qt.Key_Escape }, { tag: "CloseButton", key: 0 }];
        }

        function test_keys_and_close_button_close(data) {
            const pane = makePane('{"version":"1.3.0"}', "1.2.0");
            if (data.key === 0) {
                mouseClick(findChild(pane, "CloseButton"));
            } else {
                keyClick(data.key);
            }
            compare(closes.count, 1);
            compare(ShellHarness.opened.length, 0, "closing opens nothing");
        }
    }
}
