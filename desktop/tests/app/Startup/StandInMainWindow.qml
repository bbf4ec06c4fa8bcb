// Stands in for the program's main window in the start-up tests: a window with the main window's
// required properties and nothing else.
import QtQuick
import QtQuick.Controls
import Wrenhold.Common
import Wrenhold.Desktop

ApplicationWindow {
    id: root
    required property MainViewModel viewModel
    required property UpdateLauncher updates

    width: 800
    height: 600
    title: "Wrenhold Ondrel"

    Label {
        objectName: "SampleLabel"
        text: root.viewModel ? "Projects" : ""
    }
}
