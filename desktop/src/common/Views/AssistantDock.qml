import QtQuick
import QtQuick.Controls.Universal
import QtQuick.Layouts
import QtQuick.Window
import Wrenhold.Common

// The assistant's panel in a strip at the right edge of a window, beside the window's main content.
// Dragging the handle on the strip's left edge widens or narrows it; the width is remembered when a
// drag ends and read again when the next dock is made. The conversation can pop out into a window
// of its own: the strip then takes no room until that window closes. The strip's width is its
// implicit width; in a layout it is also the strip's preferred and least width, so that the main
// content beside it gives way, and a popped-out strip's 0 is taken as it is.
Item {
    id: root

    // The chat model the panel shows. A pop-out window that is already open keeps the one it was given.
    property AssistantViewModel assistant: null

    // The open pop-out window, or null while the strip is docked.
    readonly property AssistantWindow popOutWindow: held.window

    implicitWidth: AssistantDockWidth.defaultWidth
    clip: true
    Layout.preferredWidth: implicitWidth
    Layout.minimumWidth: implicitWidth

    QtObject {
        id: held

        property AssistantWindow window: null
        // The docked width to go back to when the pop-out window closes.
        property real widthToRestore: AssistantDockWidth.defaultWidth
        // Whether the stored width has been fitted to the window that holds the dock.
        property bool fitted: false
    }

    // The stored width, fitted to the holding window once that window is on show: a width stored on
    // a wide screen must not push the main content out of a narrow one. Later changes of the
    // window's size leave the width alone; only a drag of the handle changes it.
    function fitToWindow() {
        const holder = root.Window.window
        if (held.fitted || holder === null || !holder.visible)
            return
        held.fitted = true
        if (held.window === null)
            root.implicitWidth = AssistantDockWidth.clamp(root.implicitWidth, holder.width)
        else
            held.widthToRestore = AssistantDockWidth.clamp(held.widthToRestore, holder.width)
    }

    // One step of a drag of the handle, `delta` scene units to the right.
    function dragBy(delta) {
        const holder = root.Window.window
        root.implicitWidth = AssistantDockWidth.clamp(root.implicitWidth - delta, holder ? holder.width : 0)
    }

    function popOut() {
        if (held.window !== null) {
            held.window.raise()
            held.window.requestActivate()
            return
        }
        const made = windowComponent.createObject(root, { assistant: root.assistant })
        held.window = made
        made.closed.connect(() => root.dockBack(made))
        held.widthToRestore = root.implicitWidth
        frame.visible = false
        root.implicitWidth = 0
        made.showOver(root.Window.window)
    }

    function dockBack(closed) {
        if (held.window !== closed)
            return
        held.window = null
        root.implicitWidth = held.widthToRestore
        frame.visible = true
        closed.destroy()
    }

    function closeWindow() {
        if (held.window !== null)
            held.window.close()
    }

    Component.onCompleted: {
        root.implicitWidth = AssistantDockWidth.load()
        fitToWindow()
    }
    Component.onDestruction: closeWindow()
    onVisibleChanged: {
        if (!visible)
            closeWindow()
    }
    onParentChanged: {
        if (parent === null)
            closeWindow()
    }
    Window.onWindowChanged: {
        if (Window.window === null)
            closeWindow()
        else
            fitToWindow()
    }
    Window.onVisibilityChanged: fitToWindow()

    Component {
        id: windowComponent

        AssistantWindow {}
    }

    Item {
        id: frame

        objectName: "Frame"
        anchors.fill: parent

        Rectangle {
            objectName: "FrameRule"
            width: 1
            color: WrenholdStyles.baseLow
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        }

        RowLayout {
            spacing: 0
            anchors { fill: parent; leftMargin: 1 }

            Rectangle {
                id: handle

                objectName: "Handle"
                readonly property bool pressed: dragArea.pressed
                readonly property bool hovered: dragArea.containsMouse
                implicitWidth: 6
                color: pressed ? Universal.baseMediumLowColor : hovered ? WrenholdStyles.baseLow : "#00FFFFFF"
                Layout.fillHeight: true

                MouseArea {
                    id: dragArea

                    objectName: "HandleArea"
                    // Where the pointer was at the last step, in scene units: the handle itself
                    // moves with the strip's edge, so its own units would echo each step.
                    property real lastX: 0

                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.SizeHorCursor
                    onPressed: mouse => lastX = mapToItem(null, mouse.x, 0).x
                    onPositionChanged: mouse => {
                        if (!pressed)
                            return
                        const x = mapToItem(null, mouse.x, 0).x
                        root.dragBy(x - lastX)
                        lastX = x
                    }
                    onReleased: AssistantDockWidth.save(root.implicitWidth)
                    onCanceled: AssistantDockWidth.save(root.implicitWidth)
                }
            }

            AssistantPanel {
                id: panel

                objectName: "Panel"
                assistant: root.assistant
                canPopOut: true
                Layout.fillWidth: true
                Layout.fillHeight: true
                onPopOutRequested: root.popOut()
            }
        }
    }
}
