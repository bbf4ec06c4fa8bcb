import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common

// A modal dialog of the application: as wide as it is made, as tall as its rows, not resizable, in
// the application's theme. It blocks its owner, the window it is made transient for; whoever opens
// it places it over that window. Its rows stand in one column over a row of two buttons at the
// right: the confirming one, in the accent colour, which Enter presses too, and "Cancel", which
// Escape presses too. Enter presses Cancel instead while Cancel holds the focus. The confirming
// button only raises `accepted`, and neither it nor Enter does so while `acceptEnabled` is off: the
// dialog decides whether to close. Cancel closes the window.
FittedWindow {
    id: window

    default property alias rows: rowsColumn.data
    property alias acceptText: acceptButton.text
    property alias acceptEnabled: acceptButton.enabled
    property alias spacing: rowsColumn.spacing
    property real buttonsTopMargin: 0

    signal accepted

    function confirm() {
        if (cancelButton.activeFocus)
            window.close();
        else if (acceptButton.enabled)
            window.accepted();
    }

    modality: Qt.WindowModal
    contentHeight: pane.implicitHeight

    Pane {
        id: pane

        anchors.fill: parent
        padding: 20
        // The pane is a focus scope: with the focus, it hands it to the row that asks for it.
        focus: true

        Keys.onReturnPressed: window.confirm()
        Keys.onEnterPressed: window.confirm()
        Keys.onEscapePressed: window.close()

        ColumnLayout {
            anchors.fill: parent
            spacing: rowsColumn.spacing

            ColumnLayout {
                id: rowsColumn

                Layout.fillWidth: true
                spacing: 10
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: window.buttonsTopMargin
                spacing: 10

                Button {
                    id: acceptButton

                    objectName: "AcceptButton"
                    text: "OK"
                    highlighted: true
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 5
                    bottomPadding: 5
                    onClicked: window.accepted()
                }

                Button {
                    id: cancelButton

                    objectName: "CancelButton"
                    text: "Cancel"
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 5
                    bottomPadding: 5
                    onClicked: window.close()
                }
            }
        }
    }
}
