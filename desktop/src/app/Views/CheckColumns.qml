pragma Singleton
import QtQuick

// The columns of the monitor page's table of checks, which the check rows and the column titles
// above them both take from here, so that each title stands over its column: when the check was
// made, how long it took, where it was made from, and (the rest of the row) what it found.
QtObject {
    readonly property real when: 150
    readonly property real took: 90
    readonly property real from: 110
    readonly property real spacing: 10
}
