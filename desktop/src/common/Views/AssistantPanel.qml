import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Dialogs
import QtQuick.Layouts
import Wrenhold.Common

// The assistant's conversation over its chat model: the header with the model in use and Clear,
// Settings and Pop out or Dock; the set-up card until a provider is set up; the entries; the error
// line; and the composer with the pictures waiting to be sent, the question box, "Add an image" and
// Ask or Stop. Ctrl+Enter sends; Enter alone starts a new line; Ctrl+V takes a picture from the
// clipboard before it takes text. Pictures can be dropped anywhere on the panel.
//
// The hosts place it: the dock beside the main window shows the pop-out button, the pop-out window
// the dock button; the panel only asks them to move it, through popOutRequested and dockRequested.
// With no chat model the panel shows its frame and every handler does nothing.
Pane {
    id: panel

    property AssistantViewModel assistant: null
    property bool canPopOut: false
    property bool canDock: false

    signal popOutRequested()
    signal dockRequested()

    // Opens the assistant's settings over the window the panel is in; when they close, however
    // they closed, the chat has read its settings again and the question box takes the keyboard.
    function openSettings() {
        link.openSettings(panel)
    }

    implicitWidth: 360
    padding: 12
    Layout.minimumWidth: 280

    AssistantPanelLink {
        id: link

        objectName: "Attachments"
        assistant: panel.assistant
        onSettingsClosed: question.forceActiveFocus()
    }

    FileDialog {
        id: picker

        objectName: "ImagePicker"
        title: "Add an image"
        fileMode: FileDialog.OpenFiles
        nameFilters: ["Images (*.png *.jpg *.jpeg *.gif *.webp)"]
        // Where pictures are kept; later picks start where the last one ended.
        currentFolder: link.picturesFolder
        onAccepted: link.addFiles(selectedFiles)
    }

    DropArea {
        id: drops

        objectName: "Drops"
        anchors.fill: parent

        // The first image format a drop carries, if any.
        function imageFormat(drag) {
            for (const format of drag.formats) {
                if (format.startsWith("image/"))
                    return format
            }
            return ""
        }

        onEntered: (drag) => {
            if (drag.hasUrls || drops.imageFormat(drag) !== "")
                drag.accept(Qt.CopyAction)
            else
                drag.accepted = false
        }
        onDropped: (drop) => {
            if (panel.assistant === null)
                return
            if (drop.hasUrls) {
                link.dropFiles(drop.urls)
                drop.accept(Qt.CopyAction)
                return
            }
            const format = drops.imageFormat(drop)
            if (format !== "") {
                link.dropImage(drop.getDataAsArrayBuffer(format))
                drop.accept(Qt.CopyAction)
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        // The header.
        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 2

                Label {
                    objectName: "Title"
                    Layout.fillWidth: true
                    text: "Wrenhold AI Assistant"
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "Using"
                    Layout.fillWidth: true
                    visible: panel.assistant !== null && panel.assistant.isSetUp
                    text: panel.assistant !== null ? panel.assistant.using : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: WrenholdStyles.muted.foreground
                    font.pixelSize: 12

                    PlainToolTip {
                        text: parent.text
                        visible: usingHover.hovered && parent.truncated
                        delay: Qt.styleHints.mousePressAndHoldInterval
                    }
                    HoverHandler {
                        id: usingHover
                    }
                }
            }
            AssistantIconButton {
                objectName: "Clear"
                iconName: "IconClear"
                tip: "Clear the conversation"
                accessibleName: "Clear"
                enabled: panel.assistant !== null && panel.assistant.clearCommand.canExecute
                onClicked: panel.assistant.clearCommand.execute()
            }
            AssistantIconButton {
                objectName: "Settings"
                iconName: "IconSettings"
                tip: "Settings: the provider, the model and your key"
                accessibleName: "Settings"
                onClicked: panel.openSettings()
            }
            AssistantIconButton {
                objectName: "PopOut"
                visible: panel.canPopOut
                iconName: "IconPopOut"
                tip: "Pop out: show the assistant in a window of its own"
                accessibleName: "Pop out"
                onClicked: panel.popOutRequested()
            }
            AssistantIconButton {
                objectName: "Dock"
                visible: panel.canDock
                iconName: "IconDock"
                tip: "Dock: put the assistant back beside the tool"
                accessibleName: "Dock"
                onClicked: panel.dockRequested()
            }
        }

        // The conversation.
        ListView {
            id: conversation

            objectName: "Conversation"
            // Whether the view follows the end as entries come and the answer grows: it does until
            // the user scrolls away from the end, and again once they scroll back to it. Only the
            // user's own moves count: the view also moves when entries above change their height
            // (an answer's blocks lay out their text as they come near), which is no leaving.
            property bool followsEnd: true
            property bool scrolling: false

            function toEnd() {
                conversation.scrolling = true
                conversation.positionViewAtEnd()
                conversation.scrolling = false
                conversation.followsEnd = true
            }

            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 0
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            model: panel.assistant !== null ? panel.assistant.messages : null
            ScrollBar.vertical: ScrollBar {
                id: scrollBar

                policy: ScrollBar.AsNeeded
            }

            onContentYChanged: {
                if (!conversation.scrolling && (conversation.moving || scrollBar.pressed))
                    conversation.followsEnd = conversation.atYEnd
            }
            onMovementEnded: conversation.followsEnd = conversation.atYEnd
            // The view moves to the new end at once, in the layout that changed the height, so that
            // the frame drawn next shows the end an answer streamed in, which is where the last entry
            // makes items for its blocks; then once more when the layout has settled.
            onContentHeightChanged: {
                if (!conversation.followsEnd)
                    return
                conversation.scrolling = true
                conversation.contentY = Math.max(conversation.originY,
                                                 conversation.originY + conversation.contentHeight - conversation.height)
                conversation.scrolling = false
                Qt.callLater(conversation.toEnd)
            }

            Connections {
                target: panel.assistant !== null ? panel.assistant.messages : null
                function onRowsInserted() { Qt.callLater(conversation.toEnd) }
                function onRowsRemoved() { Qt.callLater(conversation.toEnd) }
                function onModelReset() { Qt.callLater(conversation.toEnd) }
            }

            header: ColumnLayout {
                width: conversation.width - 12
                spacing: 0

                Rectangle {
                    objectName: "SetUpCard"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 8
                    visible: panel.assistant !== null && !panel.assistant.isSetUp
                    implicitHeight: setUp.implicitHeight + 32
                    radius: WrenholdStyles.card.cornerRadius
                    color: WrenholdStyles.card.background
                    border.width: 1
                    border.color: WrenholdStyles.card.borderColor

                    ColumnLayout {
                        id: setUp

                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                        spacing: 8

                        Label {
                            Layout.fillWidth: true
                            text: "Bring your own key"
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        Label {
                            Layout.fillWidth: true
                            text: "Pick Anthropic or OpenAI, name a model, and paste your key. Wrenhold keeps the key in the system's secure store and sends it only to that provider, with what you are looking at as context. Secret values and passwords never leave."
                            textFormat: Text.PlainText
                            color: WrenholdStyles.muted.foreground
                            wrapMode: Text.Wrap
                        }
                        Button {
                            objectName: "SetUpButton"
                            Layout.alignment: Qt.AlignLeft
                            text: "Set up the assistant"
                            highlighted: true
                            onClicked: panel.openSettings()
                        }
                    }
                }
                Label {
                    objectName: "EmptyLine"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 12
                    visible: panel.assistant !== null && panel.assistant.isSetUp && panel.assistant.isEmpty
                    text: "Ask about what you are looking at. The assistant sees the objects in view, never your data or your secrets."
                    textFormat: Text.PlainText
                    color: WrenholdStyles.muted.foreground
                    wrapMode: Text.Wrap
                }
            }

            delegate: AssistantEntry {
                required property QtObject item
                required property int index

                width: conversation.width - 12
                entry: item
                assistant: panel.assistant
                shownTop: conversation.contentY
                shownHeight: conversation.height
                followsEnd: conversation.followsEnd && index === conversation.count - 1
            }
        }

        // The error line.
        Label {
            objectName: "Error"
            Layout.fillWidth: true
            visible: panel.assistant !== null && panel.assistant.error.length > 0
            text: panel.assistant !== null ? panel.assistant.error : ""
            textFormat: Text.PlainText
            color: WrenholdStyles.error.foreground
            wrapMode: WrenholdStyles.error.wrapMode
        }

        // The composer.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            Flow {
                objectName: "Attached"
                Layout.fillWidth: true
                visible: panel.assistant !== null && panel.assistant.hasAttached

                Repeater {
                    model: panel.assistant !== null ? panel.assistant.attached : null

                    AssistantThumbnail {
                        required property QtObject item
                        image: item
                        removeCommand: panel.assistant?.removeImageCommand ?? null
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                ScrollView {
                    objectName: "QuestionView"
                    Layout.fillWidth: true
                    Layout.maximumHeight: 120
                    Layout.preferredHeight: Math.min(120, question.implicitHeight)

                    TextArea {
                        id: question

                        // The style turns a focused box light; it keeps the window's theme.
                        Universal.theme: WrenholdStyles.universalTheme
                        objectName: "Question"
                        enabled: panel.assistant !== null && panel.assistant.isSetUp
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        // The box is as tall as its watermark, so that the watermark shows whole at
                        // the panel's narrowest.
                        implicitHeight: Math.max(contentHeight + topPadding + bottomPadding,
                                                 implicitBackgroundHeight + topInset + bottomInset,
                                                 watermark.implicitHeight + topPadding + bottomPadding)
                        text: panel.assistant !== null ? panel.assistant.input : ""
                        onTextChanged: {
                            if (panel.assistant !== null && panel.assistant.input !== text)
                                panel.assistant.input = text
                        }

                        // The style's watermark is one line cut at its end; this one wraps.
                        Label {
                            id: watermark

                            objectName: "QuestionWatermark"
                            x: question.leftPadding
                            y: question.topPadding
                            width: question.width - question.leftPadding - question.rightPadding
                            visible: question.length === 0 && question.preeditText.length === 0
                            text: "Ask the assistant. Ctrl+Enter sends. Paste or drop a screenshot to ask about it."
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: question.font
                            color: question.placeholderTextColor
                        }

                        // Seen before the box handles the key.
                        Keys.onPressed: (event) => {
                            const held = (event.modifiers & (Qt.ControlModifier | Qt.MetaModifier)) !== 0
                            if (!held)
                                return
                            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                                event.accepted = true
                                if (panel.assistant !== null && panel.assistant.sendCommand.canExecute)
                                    panel.assistant.sendCommand.execute()
                            } else if (event.key === Qt.Key_V) {
                                event.accepted = link.paste()
                            }
                        }
                    }
                }
                AssistantIconButton {
                    objectName: "AddImage"
                    Layout.alignment: Qt.AlignBottom
                    enabled: panel.assistant !== null && panel.assistant.isSetUp
                    iconName: "IconImage"
                    tip: "Add an image: a screenshot or a picture to ask about"
                    accessibleName: "Add an image"
                    onClicked: picker.open()
                }
                Item {
                    Layout.alignment: Qt.AlignBottom
                    implicitWidth: Math.max(ask.implicitWidth, stop.implicitWidth)
                    implicitHeight: Math.max(ask.implicitHeight, stop.implicitHeight)

                    CommandButton {
                        id: ask

                        objectName: "Ask"
                        anchors.fill: parent
                        visible: panel.assistant === null || !panel.assistant.isBusy
                        text: "Ask"
                        highlighted: true
                        enabled: panel.assistant !== null && panel.assistant.sendCommand.canExecute
                        command: panel.assistant !== null ? panel.assistant.sendCommand : null
                    }
                    CommandButton {
                        id: stop

                        objectName: "Stop"
                        anchors.fill: parent
                        visible: panel.assistant !== null && panel.assistant.isBusy
                        text: "Stop"
                        enabled: panel.assistant !== null && panel.assistant.askCancelCommand.canExecute
                        command: panel.assistant !== null ? panel.assistant.askCancelCommand : null
                    }
                }
            }
        }
    }
}
