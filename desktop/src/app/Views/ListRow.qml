import QtQuick
import QtQuick.Controls

// The frame of one row of the main window's lists, around the row's template (its contentItem):
// it spans the list, shows whether it is the selected row, and a click picks it. A right click
// picks it too and then opens the list's context menu, so that the menu acts on that row.
ItemDelegate {
    id: root

    property bool selected
    // The list's context menu; none for a list without one.
    property Menu menu

    // The user picked this row.
    signal picked()

    width: ListView.view ? ListView.view.width : implicitWidth
    highlighted: selected
    leftPadding: 6
    rightPadding: 6
    topPadding: 3
    bottomPadding: 3

    onClicked: picked()

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: {
            root.picked()
            if (root.menu)
                root.menu.popup()
        }
    }
}
