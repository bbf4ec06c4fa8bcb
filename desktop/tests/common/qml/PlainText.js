.pragma library

// What the QML tests of outside text share: markup to feed the forms, and the checks that a form
// draws it as the characters it is.

// A picture from the loopback server at `server`, and a bold word: read as markup, the first is
// fetched and the second drops its tags.
function markup(server) {
    return ["<img src=" + server + ">", "<b>bold</b>"];
}

// Every item under `item` that draws text: a Text or Label, a TextEdit, and the text inside a
// control's own label.
function textItems(item) {
    const found = [];
    const walk = node => {
        if (node.textFormat !== undefined && typeof node.text === "string")
            found.push(node);
        for (let i = 0; i < node.children.length; ++i)
            walk(node.children[i]);
    };
    walk(item);
    return found;
}

// Fails the test case unless each of `texts` is drawn somewhere under `item`, and every item that
// draws one draws it as plain text. `where` names the place in the failure.
function verifyPlain(test, item, texts, where) {
    for (const text of texts) {
        const shown = textItems(item).filter(drawn => drawn.text.indexOf(text) >= 0);
        test.verify(shown.length > 0, where + " shows no " + text);
        for (const drawn of shown)
            test.verify(drawn.textFormat === 0 /* Text.PlainText */,
                        where + " draws " + text + " as markup in " + drawn);
    }
}

// Opens the drop-down list's entries and gives the list that holds them, laid out.
function openEntries(test, box) {
    box.popup.open();
    test.tryVerify(() => box.popup.opened, 5000, "the drop-down of " + box.objectName + " opens");
    const list = box.popup.contentItem;
    list.forceLayout();
    return list;
}
