import QtQuick

// The panel of the monitor page's figures: the tiles of `model` (a list of HostRowViewModel) left
// to right, wrapping to the next line at the panel's width.
Flow {
    property alias model: tiles.model

    Repeater {
        id: tiles

        delegate: FigureTile {}
    }
}
