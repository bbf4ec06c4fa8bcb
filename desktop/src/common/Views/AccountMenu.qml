import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import Wrenhold.Common

// The round account button of the main window's top bar and its menu: who is signed in, sign in
// and out, the update check and the settings. Everything shown comes from the account model.
Button {
    id: button

    required property AccountViewModel model
    // Opens the update window for "Check for updates...".
    required property UpdateLauncher updates

    // "Settings..." was picked; whoever holds the menu opens the settings.
    signal settingsClick()

    // The head and shoulders of the person glyph on a 24 by 24 grid.
    readonly property string personPath: "M7.5,7 A4.5,4.5 0 1 0 16.5,7 A4.5,4.5 0 1 0 7.5,7 Z "
                                         + "M3,21 C3,16.5 7,14 12,14 C17,14 21,16.5 21,21 Z"
    readonly property string photoSource: ImageBytes.source(model.photo)

    objectName: "AccountButton"
    implicitWidth: WrenholdStyles.account.width
    implicitHeight: WrenholdStyles.account.height
    padding: WrenholdStyles.account.padding
    // The accent look while someone is signed in.
    highlighted: model.isSignedIn
    hoverEnabled: true
    Accessible.name: "Account"

    background: Rectangle {
        radius: WrenholdStyles.account.cornerRadius
        color: button.highlighted ? button.Universal.accent
                                  : (button.hovered ? WrenholdStyles.baseLow : "transparent")
    }

    contentItem: Item {
        implicitWidth: 34
        implicitHeight: 34

        Canvas {
            id: glyph

            objectName: "PersonGlyph"
            anchors.centerIn: parent
            width: 16
            height: 16
            visible: !button.model.hasPhoto
            onPaint: {
                const context = getContext("2d");
                context.reset();
                context.scale(width / WrenholdStyles.iconGrid, height / WrenholdStyles.iconGrid);
                context.path = button.personPath;
                context.fillStyle = button.highlighted ? "white" : button.Universal.foreground;
                context.fill();
            }

            Connections {
                target: button
                function onHighlightedChanged() { glyph.requestPaint(); }
            }
        }

        // The photo as decoded; the frame below draws it.
        Image {
            id: photo

            visible: false
            source: button.photoSource
            onStatusChanged: frame.requestPaint()
        }

        // The photo cut to a circle of radius 17, filling it with its proportions kept.
        Canvas {
            id: frame

            objectName: "PhotoFrame"
            anchors.centerIn: parent
            width: WrenholdStyles.account.width
            height: WrenholdStyles.account.height
            visible: button.model.hasPhoto
            onPaint: {
                const context = getContext("2d");
                context.reset();
                if (photo.status !== Image.Ready) return;
                const pictureWidth = photo.implicitWidth;
                const pictureHeight = photo.implicitHeight;
                const side = Math.min(pictureWidth, pictureHeight);
                context.beginPath();
                context.arc(width / 2, height / 2, WrenholdStyles.account.cornerRadius, 0, 2 * Math.PI);
                context.closePath();
                context.clip();
                context.drawImage(photo, (pictureWidth - side) / 2, (pictureHeight - side) / 2, side, side,
                                  0, 0, width, height);
            }
        }
    }

    onClicked: menu.open()

    PlainToolTip {
        text: button.model.accountText
        visible: button.hovered && button.model.accountText.length > 0
    }

    Menu {
        id: menu

        objectName: "AccountMenu"
        y: button.height
        x: button.width - width

        MenuItem {
            objectName: "AccountHeader"
            enabled: false
            visible: button.model.isSignedIn
            height: visible ? implicitHeight : 0
            contentItem: ColumnLayout {
                spacing: 2

                Label {
                    objectName: "AccountLine"
                    text: button.model.accountText
                    textFormat: Text.PlainText
                    font.weight: Font.DemiBold
                }

                Label {
                    objectName: "TenantLine"
                    text: button.model.tenantText
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    visible: button.model.tenantText.length > 0
                }
            }
        }

        MenuSeparator {
            objectName: "AccountSeparator"
            visible: button.model.isSignedIn
            height: visible ? implicitHeight : 0
        }

        MenuItem {
            objectName: "SignInItem"
            text: "Sign in"
            visible: !button.model.isSignedIn
            height: visible ? implicitHeight : 0
            enabled: button.model.signInCommand.canExecute
            onTriggered: button.model.signInCommand.execute()
        }

        MenuItem {
            objectName: "CancelSignInItem"
            text: "Cancel sign in"
            visible: button.model.isBusy
            height: visible ? implicitHeight : 0
            enabled: button.model.signInCancelCommand.canExecute
            onTriggered: button.model.signInCancelCommand.execute()
        }

        MenuItem {
            objectName: "UpdateItem"
            text: "Check for updates..."
            onTriggered: button.updates.showOver(button)
        }

        MenuItem {
            objectName: "SettingsItem"
            text: "Settings..."
            onTriggered: button.settingsClick()
        }

        MenuItem {
            objectName: "SignOutItem"
            text: "Sign out"
            visible: button.model.isSignedIn
            height: visible ? implicitHeight : 0
            enabled: button.model.signOutCommand.canExecute
            onTriggered: button.model.signOutCommand.execute()
        }
    }
}
