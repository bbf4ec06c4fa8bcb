pragma Singleton
import QtQuick
import Wrenhold.Common

// The main window's own styles, which colour the state tags and the cards of every form shown in
// it. The four state classes stand for the monitor states: "ok" for Ok, "warning" for Warning,
// "critical" for Critical and "broken" for Failed; no state (or NotAvailable) sets none of them.
// The state colours are the same in the light and dark themes; the card borders and the button
// backgrounds follow the theme, as WrenholdStyles' colours do.
QtObject {
    id: styles

    // A state class's colours: a tag's background (also a card's border) and the text on it.
    readonly property QtObject ok: QtObject {
        readonly property color background: "#2E9E4F"
        readonly property color foreground: "#FFFFFF"
    }
    readonly property QtObject warning: QtObject {
        readonly property color background: "#D9A300"
        readonly property color foreground: "#000000"
    }
    readonly property QtObject critical: QtObject {
        readonly property color background: "#D64545"
        readonly property color foreground: "#FFFFFF"
    }
    readonly property QtObject broken: QtObject {
        readonly property color background: "#8A2E2E"
        readonly property color foreground: "#FFFFFF"
    }

    // The colours of a state class by its name; null for none.
    function stateColours(stateClass) {
        switch (stateClass) {
        case "ok": return ok
        case "warning": return warning
        case "critical": return critical
        case "broken": return broken
        }
        return null
    }

    // The one state class an element carries, from the classes switched on. At most one is on for
    // a state; were several on, the later of ok, warning, critical and broken would win.
    function stateClass(isOk, isWarning, isCritical, isBroken) {
        return isBroken ? "broken" : isCritical ? "critical" : isWarning ? "warning" : isOk ? "ok" : ""
    }

    // "kind": a tag that names a monitor's kind, on the theme's faint fill in place of a state colour.
    readonly property QtObject kind: QtObject {
        readonly property color background: WrenholdStyles.baseLow
    }

    // "area": a card's border (see StyledBorder), drawn in the state colour where a state class is on.
    readonly property QtObject area: QtObject {
        readonly property color background: "transparent"
        readonly property color borderColor: WrenholdStyles.baseLow
        readonly property var borderThickness: WrenholdStyles.sides(4, 1, 1, 1)
        readonly property var padding: WrenholdStyles.sides(12, 10, 12, 10)
        readonly property var margin: WrenholdStyles.sides(0, 0, 10, 10)
        readonly property real cornerRadius: 4
        readonly property real minimumHeight: 0
        readonly property real width: 300
    }

    // "servercard": a flat button drawn as a card.
    readonly property QtObject servercard: QtObject {
        readonly property var margin: WrenholdStyles.sides(0, 0, 10, 10)
        readonly property color hoverBackground: WrenholdStyles.dark ? "#19FFFFFF" : "#19000000"
        readonly property color pressedBackground: WrenholdStyles.dark ? "#33FFFFFF" : "#33000000"
    }
}
