import QtQuick
import QtTest

// A test case of one dialog window: opens the window as the window openers do, modal over the
// test's own window, with a model of the test's making, and types into it.
TestCase {
    id: testCase

    // The dialog window to make.
    required property Component dialog
    // The item whose window owns the dialogs.
    required property Item owner

    when: windowShown

    function open(viewModel) {
        const window = createTemporaryObject(dialog, owner, { viewModel: viewModel });
        verify(window, "the window is made");
        window.show();
        tryVerify(() => window.active, 2000, "the window takes the keyboard");
        // The focus events of the activation are still queued; the first key would come before them.
        wait(0);
        return window;
    }

    function type(text) {
        for (const character of text)
            keyClick(character);
    }

    // A named control of the window.
    function control(window, name) {
        const found = findChild(window.contentItem, name);
        verify(found, "the window has " + name);
        return found;
    }
}
