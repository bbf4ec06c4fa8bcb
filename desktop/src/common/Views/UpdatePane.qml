import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common

// The sentence of an update check and its buttons. "Close" is the default and the cancel button:
// Enter and Escape close. "Download" shows only when a newer release exists; it opens the download
// page in the browser, then closes.
FocusScope {
    id: scope

    required property UpdateViewModel model

    signal closeRequested()

    implicitWidth: pane.implicitWidth
    implicitHeight: pane.implicitHeight

    Keys.onReturnPressed: scope.closeRequested()
    Keys.onEnterPressed: scope.closeRequested()
    Keys.onEscapePressed: scope.closeRequested()

    Pane {
        id: pane

        anchors.fill: parent
        padding: 20
        focus: true

        ColumnLayout {
            anchors.fill: parent
            spacing: 14

            Label {
                objectName: "UpdateText"
                Layout.fillWidth: true
                text: scope.model.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 10

                Button {
                    objectName: "DownloadButton"
                    text: "Download"
                    highlighted: true
                    visible: scope.model.canDownload
                    Layout.minimumWidth: 80
                    onClicked: {
                        Qt.openUrlExternally(scope.model.downloadPage);
                        scope.closeRequested();
                    }
                }

                Button {
                    objectName: "CloseButton"
                    text: "Close"
                    focus: true
                    Layout.minimumWidth: 80
                    onClicked: scope.closeRequested()
                }
            }
        }
    }
}
