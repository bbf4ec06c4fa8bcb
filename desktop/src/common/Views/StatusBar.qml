import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common

// The bar at the bottom of a window: progress and what is being done while any busy note of the
// window shows, the latest message at the right, and the bar's tools (its children) at the right end.
Control {
    id: root
    objectName: "Root"

    default property alias tools: toolsSlot.data

    padding: 0
    implicitWidth: border.implicitWidth
    implicitHeight: border.implicitHeight

    StatusBarLink {
        id: link
        window: root.Window.window
    }

    contentItem: StyledBorder {
        id: border
        styleClass: WrenholdStyles.statusbar

        RowLayout {
            width: parent.width
            height: parent.height
            spacing: 10

            ProgressBar {
                objectName: "Bar"
                indeterminate: true
                visible: link.busy
                Layout.preferredWidth: 90
                Layout.minimumWidth: 0
                Layout.alignment: Qt.AlignVCenter
            }
            Label {
                objectName: "DoingText"
                text: ShownText.line(link.doingText)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
            }
            Label {
                objectName: "MessageText"
                text: ShownText.line(link.message)
                textFormat: Text.PlainText
                color: WrenholdStyles.muted.foreground
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                HoverHandler {
                    id: messageHover
                }

                PlainToolTip {
                    text: link.message
                    visible: messageHover.hovered && link.message.length > 0
                }
            }
            RowLayout {
                id: toolsSlot
                Layout.alignment: Qt.AlignVCenter
            }
        }
    }
}
