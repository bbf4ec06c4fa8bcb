import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal

// The frame of one row of the main window's lists, around the row's template (its contentItem):
// it spans the list, shows whether it is the selected row, and a click picks it. A right click
// picks it too and then opens the list's context menu, so that the menu acts on that row. Either
// click hands the list the keyboard; the row the list's arrow keys are on wears a frame while the
// list has the keyboard.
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

    // Gives the keyboard to the list, whose keys then start from this row.
    function takeKeys() {
        if (root.ListView.view) {
            root.ListView.view.currentIndex = root.ListView.view.indexAt(root.x, root.y)
            root.ListView.view.forceActiveFocus(Qt.MouseFocusReason)
        }
    }

    onClicked: {
        takeKeys()
        picked()
    }

    Rectangle {
        objectName: "KeyFrame"
        anchors.fill: parent
        color: "transparent"
        border.width: 2
        border.color: root.Universal.baseMediumHighColor
        visible: root.ListView.isCurrentItem && root.ListView.view !== null && root.ListView.view.activeFocus
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: {
            root.takeKeys()
            root.picked()
            if (root.menu)
                root.menu.popup()
        }
    }
}
