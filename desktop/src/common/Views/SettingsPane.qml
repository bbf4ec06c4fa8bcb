import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Dialogs
import QtQuick.Layouts
import Wrenhold.Common

// The settings window's content over its model: the tenant, the rules file (while the model shows
// it), the theme, sign-in through az login, the diagnostics log with the logs folder, the error
// line, and "Save" and "Cancel". Enter saves, as "Save" does; Escape cancels.
FocusScope {
    id: scope

    required property SettingsViewModel model

    signal cancelled()

    implicitWidth: pane.implicitWidth
    implicitHeight: pane.implicitHeight

    Keys.onReturnPressed: scope.model.saveCommand.execute()
    Keys.onEnterPressed: scope.model.saveCommand.execute()
    Keys.onEscapePressed: scope.cancelled()

    FileDialog {
        id: rulesFilePicker

        objectName: "RulesFilePicker"
        title: "Choose a wrenhold.json rules file"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Rules file (*.json)"]
        onAccepted: scope.model.usePickedRulesFile(selectedFile)
    }

    component Heading: Label {
        font.weight: Font.DemiBold
        textFormat: Text.PlainText
    }

    component Note: Label {
        Layout.fillWidth: true
        color: WrenholdStyles.muted.foreground
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }

    Pane {
        id: pane

        anchors.fill: parent
        padding: 20
        focus: true

        ColumnLayout {
            anchors.fill: parent
            spacing: 16

            ColumnLayout {
                spacing: 6

                Heading {
                    text: "Tenant"
                }
                TextField {
                    // The style turns a focused box light; it keeps the window's theme.
                    Universal.theme: WrenholdStyles.universalTheme
                    objectName: "TenantBox"
                    Layout.fillWidth: true
                    focus: true
                    placeholderText: "Your home tenant"
                    text: scope.model.tenantId
                    onTextEdited: scope.model.tenantId = text
                }
                Note {
                    text: "The tenant id to work in, when you belong to more than one. Leave empty for your home tenant."
                }
            }

            ColumnLayout {
                objectName: "RulesFileGroup"
                visible: scope.model.showRulesFile
                spacing: 6

                Heading {
                    text: "Rules file"
                }
                RowLayout {
                    spacing: 8

                    TextField {
                        // The style turns a focused box light; it keeps the window's theme.
                        Universal.theme: WrenholdStyles.universalTheme
                        objectName: "RulesFileBox"
                        Layout.fillWidth: true
                        placeholderText: "None"
                        text: scope.model.rulesFile
                        onTextEdited: scope.model.rulesFile = text
                    }
                    Button {
                        objectName: "BrowseButton"
                        text: "Browse..."
                        onClicked: rulesFilePicker.open()
                    }
                }
                Note {
                    text: "A wrenhold.json file. New values are checked against it before saving."
                }
            }

            ColumnLayout {
                spacing: 6

                Heading {
                    text: "Theme"
                }
                PlainComboBox {
                    objectName: "ThemeBox"
                    Layout.minimumWidth: 200
                    model: scope.model.themeNames
                    currentIndex: scope.model.themeIndex
                    onActivated: index => scope.model.themeIndex = index
                }
                Note {
                    text: "System follows your computer's light or dark setting."
                }
            }

            ColumnLayout {
                spacing: 6

                CheckBox {
                    objectName: "AzureCliBox"
                    text: "Use az login"
                    checked: scope.model.useAzureCli
                    onToggled: scope.model.useAzureCli = checked
                }
                Note {
                    text: "Sign in through your existing az login instead of the browser."
                }
            }

            ColumnLayout {
                spacing: 6

                CheckBox {
                    objectName: "DiagnosticsBox"
                    text: "Write a diagnostics log"
                    checked: scope.model.diagnostics
                    onToggled: scope.model.diagnostics = checked
                }
                Note {
                    text: "A debug log of what Wrenhold does, for finding out why something went wrong. Passwords, "
                          + "connection strings, tokens and your data are never written. The last ten logs, and any "
                          + "crash reports, are kept in the logs folder."
                }
                RowLayout {
                    spacing: 8

                    Label {
                        id: logsFolderText

                        objectName: "LogsFolderText"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        text: scope.model.logsFolder
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: WrenholdStyles.muted.foreground
                        HoverHandler {
                            id: logsFolderHover
                        }

                        PlainToolTip {
                            text: scope.model.logsFolder
                            visible: logsFolderHover.hovered
                        }
                    }
                    Button {
                        objectName: "LogsButton"
                        text: "Open logs folder"
                        onClicked: LogsFolder.open(scope.Window.window)
                    }
                }
            }

            Label {
                objectName: "ErrorText"
                Layout.fillWidth: true
                visible: scope.model.hasError
                text: scope.model.error
                textFormat: Text.PlainText
                color: WrenholdStyles.error.foreground
                wrapMode: WrenholdStyles.error.wrapMode
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 10

                Button {
                    objectName: "SaveButton"
                    text: "Save"
                    highlighted: true
                    enabled: scope.model.saveCommand.canExecute
                    onClicked: scope.model.saveCommand.execute()
                }
                Button {
                    objectName: "CancelButton"
                    text: "Cancel"
                    onClicked: scope.cancelled()
                }
            }
        }
    }
}
