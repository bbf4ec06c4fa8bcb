import QtQuick
import QtQuick.Controls
import Wrenhold.Desktop

// The page of one monitor, shown on the main window's right while the monitor is selected.
Item {
    id: root

    property MonitorViewModel model

    Label {
        objectName: "PageName"
        text: root.model ? root.model.name : ""
        textFormat: Text.PlainText
    }
}
