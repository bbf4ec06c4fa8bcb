import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// Asks where a project keeps its history: the server, the database, how to sign in and whether to
// trust the server's certificate. The window checks nothing: OK hands every field as typed to the
// model, whose validator either takes them (the window closes with the server) or refuses them (the
// problem shows under the fields and the window stays open). Cancel, Escape and the close box close
// with no server.
DialogWindow {
    id: window

    required property ServerWindowModel viewModel

    title: "History store"
    width: 520
    spacing: 8
    buttonsTopMargin: 6

    onAccepted: {
        if (window.viewModel.accept(serverBox.text, databaseBox.text, userBox.text, clientBox.text, trustBox.checked))
            window.close();
    }

    Label {
        objectName: "Heading"
        Layout.fillWidth: true
        text: ShownText.block(window.viewModel.heading)
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: WrenholdStyles.heading.fontSize
        font.weight: WrenholdStyles.heading.fontWeight
    }

    Label {
        text: "Server"
    }

    TextField {
        id: serverBox

        // The style turns a focused box light; it keeps the window's theme.
        Universal.theme: WrenholdStyles.universalTheme
        objectName: "ServerBox"
        Layout.fillWidth: true
        focus: true
        placeholderText: "Such as sqlhost, sqlhost\\live, sqlhost,1433 or db1.database.windows.net"
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4

        Label {
            text: "Database to keep the history in"
        }

        TextField {
            id: databaseBox

            // The style turns a focused box light; it keeps the window's theme.
            Universal.theme: WrenholdStyles.universalTheme
            objectName: "DatabaseBox"
            Layout.fillWidth: true
            text: "WrenholdMonitor"
        }

        Label {
            Layout.fillWidth: true
            text: "Made for you if it is not there, on SQL Server; on Azure SQL make it in the portal first. Wrenhold makes its tables the first time it reads or collects, so the sign-in must be able to make tables in it. It can be SQL Tessmark's history store, so one overview shows both."
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: WrenholdStyles.muted.foreground
        }
    }

    Label {
        text: "Sign in with"
    }

    PlainComboBox {
        id: signInBox

        objectName: "SignInBox"
        Layout.fillWidth: true
        model: window.viewModel.signIns
        currentIndex: window.viewModel.signIn
        onCurrentIndexChanged: window.viewModel.signIn = currentIndex
    }

    ColumnLayout {
        objectName: "UserPanel"
        Layout.fillWidth: true
        spacing: 4
        visible: window.viewModel.showsUser

        Label {
            text: "SQL login"
        }

        TextField {
            id: userBox

            // The style turns a focused box light; it keeps the window's theme.
            Universal.theme: WrenholdStyles.universalTheme
            objectName: "UserBox"
            Layout.fillWidth: true
            placeholderText: "Such as monitor"
        }

        Label {
            Layout.fillWidth: true
            text: "Wrenhold asks for its password when it first signs in. The password is never kept in the project file."
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: WrenholdStyles.muted.foreground
        }
    }

    ColumnLayout {
        objectName: "ClientPanel"
        Layout.fillWidth: true
        spacing: 4
        visible: window.viewModel.showsClient

        Label {
            Layout.fillWidth: true
            text: "Client id of a user-assigned managed identity, or empty for the machine's own"
            wrapMode: Text.Wrap
        }

        TextField {
            id: clientBox

            // The style turns a focused box light; it keeps the window's theme.
            Universal.theme: WrenholdStyles.universalTheme
            objectName: "ClientBox"
            Layout.fillWidth: true
        }

        Label {
            Layout.fillWidth: true
            text: "Reads from this app can not use a managed identity; the collector running in Azure does."
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: WrenholdStyles.muted.foreground
        }
    }

    CheckBox {
        id: trustBox

        objectName: "TrustBox"
        Layout.fillWidth: true
        text: "Trust the server's certificate (only for servers on your own network)"

        // The long text wraps rather than widen the window.
        contentItem: Label {
            leftPadding: trustBox.indicator.width + trustBox.spacing
            text: trustBox.text
            font: trustBox.font
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
        }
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
