import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Testing

// The assistant panel over a real chat model whose provider is scripted: the set-up card, the keys
// of the question box, pictures by paste, drop and picker with their thumbnails, the buttons for the
// hosts, and an answer full of markup that must show as the characters it is.
Item {
    id: root

    width: 520
    height: 700

    Component {
        id: panelComponent

        AssistantPanel {
            anchors.fill: parent
        }
    }

    // At the panel's narrowest.
    Component {
        id: narrowPanelComponent

        AssistantPanel {
            width: 280
            height: 600
        }
    }

    SignalSpy {
        id: popOuts

        signalName: "popOutRequested"
    }

    SignalSpy {
        id: docks

        signalName: "dockRequested"
    }

    TestCase {
        name: "AssistantPanel"
        when: windowShown

        function makePanel(setUp, properties, component) {
            const model = AssistantHarness.open(setUp);
            const panel = createTemporaryObject(component || panelComponent, root,
                                                Object.assign({ assistant: model }, properties || {}));
            popOuts.clear();
            popOuts.target = panel;
            docks.clear();
            docks.target = panel;
            ShellHarness.clear();
            // The chat reads its settings and key off the Qt thread.
            if (setUp)
                tryVerify(() => model.isSetUp, 5000);
            waitForRendering(panel);
            return panel;
        }

        function link(panel) {
            return findChild(panel, "Attachments");
        }

        // Every item of that name under the item, in the order of the item tree.
        function findAll(item, name) {
            let found = [];
            const children = item.children;
            for (let i = 0; children && i < children.length; ++i) {
                const child = children[i];
                if (!child)
                    continue;
                if (child.objectName === name)
                    found.push(child);
                found = found.concat(findAll(child, name));
            }
            return found;
        }

        // The items of that name in the conversation's last entry.
        function inLastEntry(panel, name) {
            const view = findChild(panel, "Conversation");
            view.positionViewAtEnd();
            view.forceLayout();
            waitForRendering(view);
            // A busy machine may make the delegate a few frames later.
            tryVerify(() => {
                view.positionViewAtEnd();
                return view.itemAtIndex(view.count - 1) !== null;
            }, 5000);
            const entry = view.itemAtIndex(view.count - 1);
            return findAll(entry, name);
        }

        // Waits until every picture given to the panel was read and attached or refused.
        function settle(panel) {
            tryVerify(() => link(panel).idle, 5000);
            waitForRendering(panel);
        }

        function question(panel) {
            const box = findChild(panel, "Question");
            box.forceActiveFocus();
            return box;
        }

        function entries(panel) {
            return findChild(panel, "Conversation").count;
        }

        function dropOn(panel, data) {
            return AssistantHarness.drop(panel, data);
        }

        function test_setUpCard() {
            const panel = makePanel(false);
            verify(findChild(panel, "SetUpCard").visible);
            verify(!findChild(panel, "EmptyLine").visible);
            verify(!findChild(panel, "Using").visible);
            verify(!findChild(panel, "Question").enabled);
            verify(!findChild(panel, "AddImage").enabled);

            const ready = makePanel(true);
            // The chat reads its settings and key off the Qt thread.
            tryVerify(() => !findChild(ready, "SetUpCard").visible, 5000);
            verify(findChild(ready, "EmptyLine").visible);
            tryCompare(findChild(ready, "Using"), "text", "Anthropic, model-1", 5000);
            verify(findChild(ready, "Using").visible);
            verify(findChild(ready, "Question").enabled);
        }

        function test_hostButtons_data() {
            return [
                { tag: "neither", popOut: false, dock: false },
                { tag: "in the dock", popOut: true, dock: false },
                { tag: "in its window", popOut: false, dock: true },
            ];
        }

        function test_hostButtons(data) {
            const panel = makePanel(true, { canPopOut: data.popOut, canDock: data.dock });
            const popOut = findChild(panel, "PopOut");
            const dock = findChild(panel, "Dock");
            compare(popOut.visible, data.popOut);
            compare(dock.visible, data.dock);
            compare(popOut.Accessible.name, "Pop out");
            compare(dock.Accessible.name, "Dock");
            if (data.popOut)
                mouseClick(popOut);
            if (data.dock)
                mouseClick(dock);
            compare(popOuts.count, data.popOut ? 1 : 0);
            compare(docks.count, data.dock ? 1 : 0);
        }

        function test_ctrlEnterSendsAndEnterStartsALine() {
            const panel = makePanel(true);
            const box = question(panel);

            const asked = AssistantHarness.asked;
            keyClick(Qt.Key_Return, Qt.ControlModifier);
            compare(box.text, "", "an empty question sends nothing and gets no line break");
            compare(AssistantHarness.asked, asked);

            keyClick(Qt.Key_A);
            keyClick(Qt.Key_Return);
            keyClick(Qt.Key_B);
            keyClick(Qt.Key_Return, Qt.ShiftModifier);
            keyClick(Qt.Key_C);
            compare(box.text, "a\nb\nc");
            compare(panel.assistant.input, "a\nb\nc");

            AssistantHarness.answer(["Fine, ", "thanks."]);
            const before = AssistantHarness.asked;
            keyClick(Qt.Key_Return, Qt.ControlModifier);
            tryCompare(panel.assistant, "isBusy", false, 5000);
            compare(AssistantHarness.asked, before + 1);
            compare(box.text, "");
            compare(entries(panel), 2);
            verify(!findChild(panel, "EmptyLine").visible);
        }

        function test_pasteOfABitmap() {
            const panel = makePanel(true);
            const box = question(panel);
            AssistantHarness.copyBitmap();
            keyClick(Qt.Key_V, Qt.ControlModifier);
            settle(panel);
            compare(panel.assistant.attached.count, 1);
            compare(box.text, "", "the picture is not pasted as text as well");
            verify(findChild(panel, "Attached").visible);
            compare(findChild(panel, "Thumbnail").width, 98);
        }

        function test_pasteOfFiles() {
            const panel = makePanel(true);
            const box = question(panel);
            AssistantHarness.copyFiles([AssistantHarness.file("notes.txt", 10), AssistantHarness.picture("SHOT.PNG"),
                                        AssistantHarness.picture("photo.jpg", "JPEG")]);
            keyClick(Qt.Key_V, Qt.ControlModifier);
            settle(panel);
            compare(panel.assistant.attached.count, 2, "the text file is passed over");
            compare(panel.assistant.error, "");
            compare(box.text, "");
        }

        function test_pasteOfTextAndOfAFileThatIsNoPicture() {
            const panel = makePanel(true);
            const box = question(panel);
            AssistantHarness.copyFiles([AssistantHarness.file("notes.txt", 10)]);
            keyClick(Qt.Key_V, Qt.ControlModifier);
            settle(panel);
            compare(panel.assistant.attached.count, 0);
            compare(panel.assistant.error, "");
            // The box pasted the files' addresses as text, as it does without the panel.
            verify(box.text.indexOf("notes.txt") >= 0);

            panel.assistant.input = "";
            AssistantHarness.copyText("what is <b>this</b>?");
            keyClick(Qt.Key_V, Qt.ControlModifier);
            settle(panel);
            compare(box.text, "what is <b>this</b>?");
            compare(panel.assistant.attached.count, 0);
        }

        function test_dropOfFilesStopsAtTheFirstRefusal_data() {
            return [
                { tag: "refused by its name", refused: () => AssistantHarness.file("notes.txt", 10),
                  error: "notes.txt is not a PNG, JPEG, GIF or WebP." },
                { tag: "refused when read", refused: () => AssistantHarness.folder("album.png"),
                  error: "album.png is a folder. Pick the images inside it." },
            ];
        }

        function test_dropOfFilesStopsAtTheFirstRefusal(data) {
            const panel = makePanel(true);
            const files = [AssistantHarness.picture("one.png"), data.refused(), AssistantHarness.picture("two.png")];
            compare(dropOn(panel, { "text/uri-list": files.map(String) }), Qt.CopyAction);
            settle(panel);
            compare(panel.assistant.attached.count, 1);
            compare(panel.assistant.error, data.error);
            const line = findChild(panel, "Error");
            verify(line.visible);
            compare(line.text, data.error);
        }

        function test_dropOfAFolderOrABigFileIsASentence_data() {
            return [
                { tag: "folder", url: () => AssistantHarness.folder("album.png"),
                  error: "album.png is a folder. Pick the images inside it." },
                { tag: "big file", url: () => AssistantHarness.file("huge.png", 4000001),
                  error: "huge.png is larger than 4 MB, the most an image can be. Pick a smaller one." },
            ];
        }

        function test_dropOfAFolderOrABigFileIsASentence(data) {
            const panel = makePanel(true);
            compare(dropOn(panel, { "text/uri-list": [String(data.url())] }), Qt.CopyAction);
            settle(panel);
            compare(panel.assistant.attached.count, 0);
            compare(panel.assistant.error, data.error);
        }

        function test_dropOfTextIsRefused() {
            const panel = makePanel(true);
            compare(dropOn(panel, { "text/plain": "some words" }), Qt.IgnoreAction);
            compare(panel.assistant.attached.count, 0);
        }

        function test_dropOfABitmap() {
            const panel = makePanel(true);
            compare(dropOn(panel, { "image/png": AssistantHarness.png() }), Qt.CopyAction);
            settle(panel);
            compare(panel.assistant.attached.count, 1);
        }

        function test_thumbnailsShowTheirSizeAndRemoveThemselves() {
            const panel = makePanel(true);
            AssistantHarness.copyFiles([AssistantHarness.picture("a.png"), AssistantHarness.file("b.gif", 1500000)]);
            question(panel);
            keyClick(Qt.Key_V, Qt.ControlModifier);
            settle(panel);
            compare(panel.assistant.attached.count, 2);
            const thumbnail = findChild(panel, "Thumbnail");
            mouseMove(thumbnail, 20, 50);
            const tip = findChild(thumbnail, "SizeTip");
            tryVerify(() => tip.visible, 3000);
            compare(tip.text, "0 KB");
            const remove = findChild(thumbnail, "RemoveImage");
            compare(remove.Accessible.name, "Remove this image");
            mouseClick(remove);
            tryCompare(panel.assistant.attached, "count", 1);
            verify(findChild(panel, "Attached").visible);
            mouseClick(findChild(panel, "RemoveImage"));
            tryCompare(panel.assistant.attached, "count", 0);
            verify(!findChild(panel, "Attached").visible);
        }

        function ask(panel, pieces) {
            AssistantHarness.answer(pieces);
            const box = question(panel);
            // A busy machine may give the box the keyboard a few frames later; keys sent before
            // that are lost, and the question would never start.
            tryVerify(() => box.activeFocus, 5000);
            keyClick(Qt.Key_Q);
            keyClick(Qt.Key_Return, Qt.ControlModifier);
            // The question and its answer entry are on the list once it has started.
            tryVerify(() => entries(panel) >= 2, 5000);
            tryCompare(panel.assistant, "isBusy", false, 5000);
            waitForRendering(panel);
        }

        function test_anAnswerFullOfMarkupShowsAsText_data() {
            return [
                { tag: "with code", prose: "RichProse", code: " and `<b>code</b>` " },
                { tag: "without code", prose: "Prose", code: " and no code " },
            ];
        }

        function test_anAnswerFullOfMarkupShowsAsText(data) {
            const panel = makePanel(true);
            // Every row's panel talks to the one server: only what this row fetched counts.
            const fetchedBefore = AssistantHarness.fetched;
            const server = AssistantHarness.server;
            const hostile = "<img src=\"" + server + "x.png\"> look <a href=\"" + server + "go\">here</a>"
                + data.code + "&amp; done";
            ask(panel, [hostile.slice(0, 20), hostile.slice(20)]);
            const shown = inLastEntry(panel, data.prose)[0];
            verify(shown !== undefined && shown.visible);
            const text = shown.getText(0, shown.length);
            verify(text.indexOf("<img src=") >= 0, text);
            verify(text.indexOf("<a href=") >= 0, text);
            verify(text.indexOf("&amp; done") >= 0, text);
            if (data.prose === "RichProse")
                verify(text.indexOf("<b>code</b>") >= 0, text);
            // A click anywhere on the text follows nothing, and nothing was fetched meanwhile.
            mouseClick(shown, 30, 8);
            mouseClick(shown, shown.width / 2, 8);
            compare(ShellHarness.opened.length, 0);
            // A fetch would be on its way to the loopback server by now; give it time to get there.
            wait(200);
            compare(AssistantHarness.fetched, fetchedBefore);
        }

        function test_copyButtonsCopyTheAnswerAndTheCode() {
            const panel = makePanel(true);
            ask(panel, ["Run this:\n```sh\nls -l\n```\nThen look."]);
            const copy = inLastEntry(panel, "CopyCode").filter(button => button.visible);
            compare(copy.length, 1);
            mouseClick(copy[0]);
            tryVerify(() => AssistantHarness.copied().indexOf("ls -l") >= 0);
            compare(inLastEntry(panel, "Language").filter(label => label.visible)[0].text, "sh");
            compare(inLastEntry(panel, "Code").filter(code => code.visible)[0].text, "ls -l");
        }

        function test_theQuestionWatermarkShowsWholeAtTheNarrowestPanel() {
            const panel = makePanel(true, {}, narrowPanelComponent);
            const box = findChild(panel, "Question");
            const mark = findChild(panel, "QuestionWatermark");
            verify(mark.visible);
            compare(mark.text, "Ask the assistant. Ctrl+Enter sends. Paste or drop a screenshot to ask about it.");
            verify(!mark.truncated);
            verify(mark.lineCount > 1, "it wraps at this width");
            verify(mark.x + mark.width <= box.width);
            verify(mark.y + mark.height <= box.height, "the box is as tall as the watermark");
            verify(box.height <= findChild(panel, "QuestionView").height + 1, "the box shows whole, without scrolling");
            question(panel);
            keyClick(Qt.Key_A);
            verify(!mark.visible);
        }

        function test_theImagePickerStartsInThePicturesFolderOrHome() {
            const panel = makePanel(true);
            const start = String(findChild(panel, "ImagePicker").currentFolder);
            const expected = AssistantHarness.pictureFolders().map(String);
            compare(start, expected[0]);
            verify(start !== String(AssistantHarness.workingFolder()));
        }

        function test_thumbnailsAreDecodedOnceAtTheirOwnSize() {
            const panel = makePanel(true);
            compare(dropOn(panel, { "text/uri-list": [String(AssistantHarness.photo("photo.jpg", 3000, 2000))] }),
                    Qt.CopyAction);
            settle(panel);
            compare(panel.assistant.attached.count, 1);
            const waiting = findChild(findChild(panel, "Attached"), "Picture");
            // Decoded off the Qt thread, at the size that covers the 96 by 64 frame twice over.
            tryVerify(() => waiting.shownSize.width > 0, 5000);
            compare(waiting.shownSize.width, 192);
            compare(waiting.shownSize.height, 128);

            AssistantHarness.answer(["Seen."]);
            question(panel);
            keyClick(Qt.Key_Return, Qt.ControlModifier);
            tryCompare(panel.assistant, "isBusy", false, 5000);
            const view = findChild(panel, "Conversation");
            view.positionViewAtBeginning();
            waitForRendering(view);
            tryVerify(() => view.itemAtIndex(0) !== null, 5000);
            const sent = findAll(view.itemAtIndex(0), "Picture");
            compare(sent.length, 1);
            compare(sent[0].shownSize.width, 192, "the sent question shows the picture already decoded");
        }

        function test_aFailedQuestionLeavesNoWarnings() {
            failOnWarning(/.?/);
            const panel = makePanel(true);
            AssistantHarness.copyBitmap();
            const box = question(panel);
            tryVerify(() => box.activeFocus, 5000);
            keyClick(Qt.Key_V, Qt.ControlModifier);
            settle(panel);
            compare(panel.assistant.attached.count, 1);
            AssistantHarness.answerThenFail(["Look at `this`:\n```sh\nls -l\n```\nThen ", "the rest."]);
            keyClick(Qt.Key_Q);
            keyClick(Qt.Key_Return, Qt.ControlModifier);
            tryVerify(() => entries(panel) >= 2, 5000);
            // The answer is shown, its blocks and the question's picture with it, before it fails.
            tryVerify(() => inLastEntry(panel, "Code").some(code => code.visible && code.text === "ls -l"), 5000);
            AssistantHarness.failAnswer();
            tryCompare(panel.assistant, "isBusy", false, 5000);
            compare(panel.assistant.error, "The provider failed.");
            compare(entries(panel), 0);
            compare(panel.assistant.attached.count, 1, "the picture is back in the composer");
            // Deleted entries and their delegates go on the next turns of the event loop.
            wait(100);
            waitForRendering(panel);
        }

        // The items of the answer's blocks, in the blocks' order; each lies wholly below the one
        // before it, four pixels apart.
        function placedBlocks(answer) {
            const blocks = findAll(answer, "Block").sort((a, b) => a.blockIndex - b.blockIndex);
            for (let i = 1; i < blocks.length; ++i) {
                if (blocks[i].blockIndex === blocks[i - 1].blockIndex + 1)
                    fuzzyCompare(blocks[i].y, blocks[i - 1].y + blocks[i - 1].height + 4, 0.5);
                else
                    verify(blocks[i].y > blocks[i - 1].y + blocks[i - 1].height, "blocks overlap");
            }
            return blocks;
        }

        function test_aLongAnswerMakesItemsOnlyForTheBlocksNearWhatIsShown() {
            const panel = makePanel(true);
            let pieces = [];
            for (let i = 0; i < 200; ++i)
                pieces.push("Paragraph " + i + " says " + "more ".repeat(30) + "\n\n```sh\nls " + i + "\n```\n\n");
            ask(panel, pieces);
            const view = findChild(panel, "Conversation");
            const answer = () => view.itemAtIndex(view.count - 1);
            // The view follows the end of the answer, and shows its last block.
            tryVerify(() => answer() !== null && findAll(answer(), "Code").some(code => code.text === "ls 199"), 5000);
            verify(view.atYEnd);
            const atEnd = placedBlocks(answer());
            verify(atEnd.length > 0 && atEnd.length < 100, "items for the blocks near the end only, not " + atEnd.length);
            compare(atEnd[atEnd.length - 1].blockIndex, 399);

            // The user scrolls back to the start of the answer: its first blocks get items, in place.
            view.followsEnd = false;
            view.positionViewAtBeginning();
            tryVerify(() => answer() !== null && findAll(answer(), "Code").some(code => code.text === "ls 0"), 5000);
            const atStart = placedBlocks(answer());
            verify(atStart.length < 100, "items for the blocks near the start only, not " + atStart.length);
            compare(atStart[0].blockIndex, 0);
            compare(atStart[0].y, 0);
        }
    }
}
