import QtQuick
import QtQuick.Controls.Universal
import Wrenhold.Common

// A dialog window as wide as it is made and exactly as tall as its content, which the user cannot
// resize, in the application's theme. Its height follows `contentHeight` also while it is shown, as
// when a hidden line appears. A window manager clamps a new height to the size hints the window
// carries when it asks for that height, so the hints are widened before the height changes and
// narrowed after it: under any window manager the window takes the height it asks for.
Window {
    id: window

    // The height the content asks for.
    property real contentHeight: 0

    function fitHeight() {
        const fitted = Math.ceil(window.contentHeight);
        if (fitted <= 0)
            return;
        if (fitted > window.maximumHeight) {
            window.maximumHeight = fitted;
            window.height = fitted;
            window.minimumHeight = fitted;
        } else {
            window.minimumHeight = fitted;
            window.height = fitted;
            window.maximumHeight = fitted;
        }
    }

    Universal.theme: WrenholdStyles.universalTheme
    // Any part the content does not cover, as while the window manager is still sizing the window,
    // shows the theme's background rather than white.
    color: window.Universal.background
    flags: Qt.Dialog
    minimumWidth: width
    maximumWidth: width

    onContentHeightChanged: window.fitHeight()
    Component.onCompleted: window.fitHeight()
}
