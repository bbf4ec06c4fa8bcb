import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// Starts a new project: its name, what its first monitor watches with that monitor's address, name
// and group, and whether the project keeps its history in a database. The window checks nothing: OK
// hands every field as typed to the model, whose validator either takes them (the window closes with
// the project) or refuses them (the problem shows under the fields and the window stays open).
// Cancel, Escape and the close box close with no project. A watermark holds only what fits its box
// on one line; the rest of what it would say is a muted note under the box.
DialogWindow {
    id: window

    required property ProjectWindowModel viewModel

    title: "New project"
    width: 520
    spacing: 8
    buttonsTopMargin: 6

    onAccepted: {
        if (window.viewModel.accept(projectBox.text, nameBox.text, addressBox.text, groupBox.text, storeBox.checked))
            window.close();
    }

    Label {
        objectName: "Heading"
        Layout.fillWidth: true
        text: "New project"
        font.pixelSize: WrenholdStyles.heading.fontSize
        font.weight: WrenholdStyles.heading.fontWeight
    }

    Label {
        text: "Project name"
    }

    TextField {
        id: projectBox

        // The style turns a focused box light; it keeps the window's theme.
        Universal.theme: WrenholdStyles.universalTheme
        objectName: "ProjectBox"
        Layout.fillWidth: true
        focus: true
        placeholderText: "Such as Production"
    }

    Label {
        objectName: "ProjectNote"
        Layout.fillWidth: true
        text: "The project file is saved under this name in Wrenhold's folder."
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: WrenholdStyles.muted.foreground
    }

    Label {
        Layout.topMargin: 6
        text: "First monitor watches"
    }

    PlainComboBox {
        id: kindBox

        objectName: "KindBox"
        Layout.fillWidth: true
        model: window.viewModel.kinds
        currentIndex: window.viewModel.kind
        onCurrentIndexChanged: window.viewModel.kind = currentIndex
    }

    Label {
        objectName: "AddressLabel"
        text: window.viewModel.addressLabel
        textFormat: Text.PlainText
    }

    TextField {
        id: addressBox

        // The style turns a focused box light; it keeps the window's theme.
        Universal.theme: WrenholdStyles.universalTheme
        objectName: "AddressBox"
        Layout.fillWidth: true
        placeholderText: window.viewModel.addressExample
    }

    Label {
        Layout.fillWidth: true
        text: "Add mail servers, FTP servers, ports, heartbeats and more in the project file afterwards."
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: WrenholdStyles.muted.foreground
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4

        Label {
            text: "Name"
        }

        TextField {
            id: nameBox

            // The style turns a focused box light; it keeps the window's theme.
            Universal.theme: WrenholdStyles.universalTheme
            objectName: "NameBox"
            Layout.fillWidth: true
            placeholderText: "The name Ondrel shows and alerts with, such as Shop"
        }

        Label {
            objectName: "NameNote"
            Layout.fillWidth: true
            text: "The address when left empty."
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: WrenholdStyles.muted.foreground
        }

        Label {
            Layout.topMargin: 6
            text: "Group"
        }

        TextField {
            id: groupBox

            // The style turns a focused box light; it keeps the window's theme.
            Universal.theme: WrenholdStyles.universalTheme
            objectName: "GroupBox"
            Layout.fillWidth: true
            placeholderText: "A group for it, such as Production. Can be left empty"
        }
    }

    CheckBox {
        id: storeBox

        objectName: "StoreBox"
        Layout.topMargin: 6
        text: "Keep the history in a database, which I pick next"
    }

    Label {
        objectName: "Problem"
        Layout.fillWidth: true
        visible: window.viewModel.hasProblem
        text: window.viewModel.problem
        textFormat: Text.PlainText
        wrapMode: WrenholdStyles.error.wrapMode
        color: WrenholdStyles.error.foreground
    }
}
