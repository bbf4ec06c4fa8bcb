import QtQuick
import QtQuick.Dialogs
import Wrenhold.Desktop

// The system's picker for one existing file. Whoever opens it sets its title, its file type filters
// and the window it belongs to, and reads the choice from the model.
FileDialog {
    id: picker

    required property FilePickerModel viewModel

    objectName: "FilePicker"
    fileMode: FileDialog.OpenFile

    onAccepted: picker.viewModel.choose(picker.selectedFile)
    onRejected: picker.viewModel.cancel()
}
