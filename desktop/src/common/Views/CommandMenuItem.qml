import QtQuick
import Wrenhold.Common

// A menu entry that runs a view model's command, enabled exactly while the command can run.
GestureMenuItem {
    required property AsyncCommand command

    enabled: command.canExecute
    onTriggered: command.execute()
}
