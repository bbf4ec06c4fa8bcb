import QtQuick
import QtQuick.Controls.Universal
import Wrenhold.Common

// The modal confirmation window: 480 wide, as tall as its content, not resizable. It closes with
// `answer` true only after "Yes"; "No", Enter, Escape and the close box leave it false.
Window {
    id: window

    required property string question
    required property string detail
    property bool answer: false

    title: "Wrenhold"
    Universal.theme: WrenholdStyles.universalTheme
    flags: Qt.Dialog
    width: 480
    height: content.implicitHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    ConfirmPane {
        id: content

        anchors.fill: parent
        focus: true
        question: window.question
        detail: window.detail
        onAnswered: yes => {
            window.answer = yes;
            window.close();
        }
    }
}
