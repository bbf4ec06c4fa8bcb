import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import Wrenhold.Common

// What the crash window shows: a heading and a note that say whether the program went on or closed
// last time, the scrubbed report for copying, a mail to support, the logs folder and "Close". Enter
// and Escape close it as "Close" does.
FocusScope {
    id: scope

    required property string applicationName
    required property string details
    required property bool closedLastTime

    // The subject of the mail to support.
    readonly property string mailSubject: applicationName.length > 0
                                          ? applicationName + " " + CrashSupport.version + " crash"
                                          : "Wrenhold crash"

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
            spacing: 10

            Label {
                objectName: "HeadingText"
                Layout.fillWidth: true
                text: scope.applicationName + (scope.closedLastTime ? " closed unexpectedly last time"
                                                                    : " hit a problem it did not expect")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: WrenholdStyles.heading.fontSize
                font.weight: WrenholdStyles.heading.fontWeight
            }

            Label {
                objectName: "NoteText"
                Layout.fillWidth: true
                text: (scope.closedLastTime
                       ? "Here is what happened. To help us fix it, copy the details and send them to "
                       : "You can keep working, but if something looks wrong, close the app and open it again. "
                         + "To help us fix it, copy the details and send them to ")
                      + CrashSupport.mailbox + "."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }

            Label {
                objectName: "PrivacyText"
                Layout.fillWidth: true
                text: "The details hold no passwords, connection strings or tokens."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: WrenholdStyles.muted.foreground
            }

            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: 260
                ScrollBar.horizontal.policy: ScrollBar.AsNeeded
                ScrollBar.vertical.policy: ScrollBar.AsNeeded

                TextArea {
                    id: detailsBox

                    // The style turns a focused box light; it keeps the window's theme.
                    Universal.theme: WrenholdStyles.universalTheme
                    objectName: "DetailsBox"
                    text: scope.details
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.NoWrap
                    font.family: WrenholdStyles.monoFamily
                    font.pixelSize: 12
                }
            }

            GridLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                columns: 5
                columnSpacing: 8

                Button {
                    objectName: "CopyButton"
                    text: "Copy details"
                    highlighted: true
                    leftPadding: 14
                    rightPadding: 14
                    topPadding: 5
                    bottomPadding: 5
                    onClicked: {
                        CrashSupport.copy(detailsBox.text);
                        statusText.text = "Copied.";
                    }
                }

                Button {
                    id: emailButton

                    objectName: "EmailButton"
                    text: "Email support"
                    leftPadding: 14
                    rightPadding: 14
                    topPadding: 5
                    bottomPadding: 5
                    onClicked: Qt.openUrlExternally(CrashSupport.mailLink(scope.mailSubject))

                    PlainToolTip {
                        text: "Write to " + CrashSupport.mailbox + ", then paste the details"
                        visible: emailButton.hovered
                    }
                }

                Button {
                    objectName: "LogsButton"
                    text: "Open logs folder"
                    leftPadding: 14
                    rightPadding: 14
                    topPadding: 5
                    bottomPadding: 5
                    onClicked: LogsFolder.open(scope.Window.window)
                }

                Label {
                    id: statusText

                    objectName: "StatusText"
                    Layout.fillWidth: true
                    Layout.leftMargin: 4
                    Layout.alignment: Qt.AlignVCenter
                    textFormat: Text.PlainText
                    color: WrenholdStyles.muted.foreground
                }

                Button {
                    objectName: "CloseButton"
                    text: "Close"
                    focus: true
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 5
                    bottomPadding: 5
                    onClicked: scope.closeRequested()
                }
            }
        }
    }
}
