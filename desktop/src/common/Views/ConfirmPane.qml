import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common

// The question, its detail and the Yes and No buttons of a confirmation. "Yes", drawn in the accent
// colour, is the default and holds the focus: Enter answers yes, but no while the user has moved the
// focus to "No". Escape answers no.
FocusScope {
    id: scope

    required property string question
    required property string detail

    signal answered(bool yes)

    implicitWidth: pane.implicitWidth
    implicitHeight: pane.implicitHeight

    Keys.onReturnPressed: scope.answered(!noButton.activeFocus)
    Keys.onEnterPressed: scope.answered(!noButton.activeFocus)
    Keys.onEscapePressed: scope.answered(false)

    Pane {
        id: pane

        anchors.fill: parent
        padding: 20
        focus: true

        ColumnLayout {
            anchors.fill: parent
            spacing: 14

            Label {
                objectName: "QuestionText"
                Layout.fillWidth: true
                text: scope.question
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }

            Label {
                objectName: "DetailText"
                Layout.fillWidth: true
                text: scope.detail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: WrenholdStyles.muted.foreground
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 10

                Button {
                    objectName: "YesButton"
                    text: "Yes"
                    highlighted: true
                    focus: true
                    Layout.minimumWidth: 80
                    onClicked: scope.answered(true)
                }

                Button {
                    id: noButton

                    objectName: "NoButton"
                    text: "No"
                    Layout.minimumWidth: 80
                    onClicked: scope.answered(false)
                }
            }
        }
    }
}
