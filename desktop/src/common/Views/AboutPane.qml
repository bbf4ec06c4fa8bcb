import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common

// The program's name, version and the caller's note, with links to the maker's web site and a mail
// to support. "Close" is the default and the cancel button: Enter and Escape close.
FocusScope {
    id: scope

    required property string applicationName
    required property string note
    // The three-part version; empty when the program has none.
    property string version: AboutInfo.version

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
                objectName: "NameText"
                Layout.fillWidth: true
                text: scope.applicationName
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: WrenholdStyles.heading.fontSize
                font.weight: WrenholdStyles.heading.fontWeight
            }

            // The note sits 4 below the version, closer than the stack's spacing.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4

                Label {
                    objectName: "VersionText"
                    Layout.fillWidth: true
                    text: "Version " + (scope.version.length > 0 ? scope.version : "unknown")
                    textFormat: Text.PlainText
                    color: WrenholdStyles.muted.foreground
                }

                Label {
                    objectName: "NoteText"
                    Layout.fillWidth: true
                    text: scope.note
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                }
            }

            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 12

                Label {
                    text: "Website"
                    color: WrenholdStyles.muted.foreground
                    Layout.alignment: Qt.AlignVCenter
                }

                LinkButton {
                    objectName: "WebsiteLink"
                    Layout.fillWidth: true
                    text: AboutInfo.webDomain
                    onClicked: Qt.openUrlExternally(AboutInfo.website)
                }

                Label {
                    text: "Support"
                    color: WrenholdStyles.muted.foreground
                    Layout.alignment: Qt.AlignVCenter
                }

                LinkButton {
                    objectName: "SupportLink"
                    Layout.fillWidth: true
                    text: AboutInfo.mailbox
                    onClicked: Qt.openUrlExternally(AboutInfo.mailLink(
                        scope.version.length > 0 ? scope.applicationName + " " + scope.version : scope.applicationName))
                }
            }

            Button {
                objectName: "CloseButton"
                text: "Close"
                highlighted: true
                focus: true
                leftPadding: 16
                rightPadding: 16
                topPadding: 5
                bottomPadding: 5
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: 6
                onClicked: scope.closeRequested()
            }
        }
    }
}
