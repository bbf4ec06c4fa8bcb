pragma Singleton
import QtQuick

// The columns of the monitor page's table of checks, which the check rows and the column titles
// above them both take from here, so that each title stands over its column: when the check was
// made, how long it took, where it was made from, and (the rest of the row) what it found. The
// time's column is at least `when` wide; the page widens it to the widest time its locale writes.
// In a narrow page the time keeps its width and the columns after it give way: where it was made
// from first, then how long it took, each cut with its whole text in the tooltip.
QtObject {
    readonly property real when: 150
    readonly property real took: 90
    readonly property real from: 110
    readonly property real spacing: 10
    // What is kept for the state tag and a few words of the summary.
    readonly property real found: 80

    // The widths of the time, took and from columns in a row of that inner width.
    function widths(available, whenWidth) {
        const rest = Math.max(0, available - whenWidth - 3 * spacing - found)
        const tookWidth = Math.min(took, rest)
        return { when: whenWidth, took: tookWidth, from: Math.min(from, rest - tookWidth) }
    }
}
