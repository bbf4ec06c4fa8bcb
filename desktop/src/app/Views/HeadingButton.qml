import QtQuick
import Wrenhold.Common

// A small command button of a list heading: padding 10 at the sides and 2 above and below, and no
// minimum height, so that it sits in the heading's line.
CommandButton {
    leftPadding: 10
    rightPadding: 10
    topPadding: 2
    bottomPadding: 2
    topInset: 0
    bottomInset: 0
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
}
