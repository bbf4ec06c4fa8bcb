import QtQuick
import Wrenhold.Common

// The modal confirmation window: 480 wide, as tall as its content, not resizable. It closes with
// `answer` true only after "Yes" (or Enter on it); "No", Escape and the close box leave it false.
FittedWindow {
    id: window

    required property string question
    required property string detail
    property bool answer: false

    title: "Wrenhold"
    width: 480
    contentHeight: content.implicitHeight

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
