pragma Singleton
import QtQuick
import QtQuick.Controls.Universal
import Wrenhold.Common

// The desktop's own look on top of the Universal style: the style classes that forms put on their
// borders, texts and buttons, the colours they take from the light or dark theme, and the icons.
// Chrome colours follow `dark` at once, through bindings; the tag colours are the same in both themes.
// A window follows the theme with `Universal.theme: WrenholdStyles.universalTheme`.
QtObject {
    id: styles

    // The application's theme, which the theme switcher sets from the settings.
    property bool dark: AppTheme.dark
    readonly property int universalTheme: dark ? Universal.Dark : Universal.Light

    // The theme's colours the classes use (the Universal style's own values for each theme).
    readonly property color chromeMediumLow: dark ? "#2B2B2B" : "#F2F2F2"   // a faint panel background
    readonly property color baseLow: dark ? "#33FFFFFF" : "#33000000"       // a faint line or fill
    readonly property color baseMedium: dark ? "#99FFFFFF" : "#99000000"    // secondary text
    readonly property color errorText: dark ? "#FF99A4" : "#C50500"         // problem text
    // Link text: at least 4.5:1 against the theme's background (about 9:1 on black, 6:1 on white).
    readonly property color linkText: dark ? "#66B3FF" : "#0063B1"

    // Monospaced text, in order of preference; monoFamily is the first one installed.
    readonly property var monoFamilies: ["Cascadia Mono", "Consolas", "Menlo", "DejaVu Sans Mono", "monospace"]
    readonly property string monoFamily: {
        const installed = Qt.fontFamilies()
        for (const family of monoFamilies) {
            if (installed.indexOf(family) >= 0)
                return family
        }
        return "monospace"
    }

    // Thicknesses are objects with left, top, right and bottom.
    function sides(left, top, right, bottom) {
        return { left: left, top: top, right: right, bottom: bottom }
    }

    // Borders (see StyledBorder).
    readonly property QtObject header: QtObject {
        readonly property color background: styles.chromeMediumLow
        readonly property color borderColor: styles.baseLow
        readonly property var borderThickness: styles.sides(0, 0, 0, 1)
        readonly property var padding: styles.sides(4, 4, 12, 4)
        readonly property real cornerRadius: 0
        readonly property real minimumHeight: 0
    }
    readonly property QtObject statusbar: QtObject {
        readonly property color background: styles.chromeMediumLow
        readonly property color borderColor: styles.baseLow
        readonly property var borderThickness: styles.sides(0, 1, 0, 0)
        readonly property var padding: styles.sides(12, 3, 12, 3)
        readonly property real cornerRadius: 0
        readonly property real minimumHeight: 28
    }
    readonly property QtObject card: QtObject {
        readonly property color background: "transparent"
        readonly property color borderColor: styles.baseLow
        readonly property var borderThickness: styles.sides(1, 1, 1, 1)
        readonly property var padding: styles.sides(16, 16, 16, 16)
        readonly property real cornerRadius: 6
        readonly property real minimumHeight: 0
    }
    readonly property QtObject row: QtObject {
        // Transparent rather than none, so that the whole row takes the pointer.
        readonly property color background: "#00FFFFFF"
        readonly property color hoverBackground: styles.chromeMediumLow
        readonly property color borderColor: styles.baseLow
        readonly property var borderThickness: styles.sides(0, 0, 0, 1)
        readonly property var padding: styles.sides(12, 6, 12, 6)
        readonly property real cornerRadius: 0
        readonly property real minimumHeight: 0
    }
    readonly property QtObject tag: QtObject {
        readonly property color background: styles.baseLow
        readonly property color borderColor: "transparent"
        readonly property var borderThickness: styles.sides(0, 0, 0, 0)
        readonly property var padding: styles.sides(6, 1, 6, 1)
        readonly property var margin: styles.sides(8, 0, 0, 0)
        readonly property real cornerRadius: 8
        readonly property real minimumHeight: 0
        readonly property real fontSize: 11
    }
    // The fixed tag colours: background and text.
    readonly property QtObject tagWarn: QtObject {
        readonly property color background: "#D9A300"
        readonly property color foreground: "#000000"
    }
    readonly property QtObject tagDiffers: QtObject {
        readonly property color background: "#D9A300"
        readonly property color foreground: "#000000"
    }
    readonly property QtObject tagSource: QtObject {
        readonly property color background: "#2E9E4F"
        readonly property color foreground: "#FFFFFF"
    }
    readonly property QtObject tagTarget: QtObject {
        readonly property color background: "#D64545"
        readonly property color foreground: "#FFFFFF"
    }
    readonly property QtObject tagFailed: tagTarget

    // Texts.
    readonly property QtObject heading: QtObject {
        readonly property real fontSize: 20
        readonly property int fontWeight: Font.DemiBold
    }
    readonly property QtObject muted: QtObject {
        readonly property color foreground: styles.baseMedium
    }
    readonly property QtObject link: QtObject {
        readonly property color foreground: styles.linkText
    }
    readonly property QtObject error: QtObject {
        readonly property color foreground: styles.errorText
        readonly property int wrapMode: Text.Wrap
    }
    readonly property QtObject column: QtObject {
        readonly property color foreground: styles.baseMedium
        readonly property real fontSize: 12
        readonly property int fontWeight: Font.DemiBold
    }
    readonly property QtObject value: QtObject {
        readonly property string fontFamily: styles.monoFamily
    }
    readonly property QtObject tab: QtObject {
        readonly property real fontSize: 16
        readonly property real minimumHeight: 40
        readonly property var padding: styles.sides(12, 0, 12, 0)
    }

    // Buttons.
    readonly property QtObject statusbarButton: QtObject {
        readonly property real minimumHeight: 0
        readonly property var padding: styles.sides(8, 1, 8, 1)
        readonly property real fontSize: 12
        readonly property real iconSize: 14
    }
    readonly property QtObject account: QtObject {
        readonly property real width: 34
        readonly property real height: 34
        readonly property real cornerRadius: 17
        readonly property real padding: 0
    }
    readonly property QtObject icon: QtObject {
        readonly property real padding: 5
        readonly property real minimumHeight: 0
        readonly property real minimumWidth: 0
        readonly property real iconSize: 14
    }
    readonly property QtObject small: QtObject {
        readonly property var padding: styles.sides(8, 3, 8, 3)
        readonly property real width: 58
    }

    // Icon shapes: SVG path data on a 24 by 24 grid, filled with the non-zero rule.
    readonly property real iconGrid: 24
    readonly property var icons: ({
        // a four-pointed sparkle with a smaller one at its lower right
        IconAssistant: "M10 2 L12 8 L18 10 L12 12 L10 18 L8 12 L2 10 L8 8 Z M18 14 L19 17 L22 18 L19 19 L18 22 L17 19 L14 18 L17 17 Z",
        // a picture frame with hills and a sun
        IconImage: "M3 4 H21 V20 H3 Z M5 6 V18 H19 V6 Z M6 17 L10 11 L13 15 L15 13 L18 17 Z M15 7.5 A1.5 1.5 0 1 0 15 10.5 A1.5 1.5 0 1 0 15 7.5 Z",
        // two overlapping sheets
        IconCopy: "M8 2 H20 V16 H8 Z M10 4 V14 H18 V4 Z M4 6 H6 V20 H16 V22 H4 Z",
        // a waste bin
        IconClear: "M9 3 H15 V5 H20 V7 H4 V5 H9 Z M6 8 H18 L17 21 H7 Z",
        // three slider lines with knobs
        IconSettings: "M3 5 H21 V7 H3 Z M3 11 H21 V13 H3 Z M3 17 H21 V19 H3 Z M7 3 A3 3 0 1 0 7 9 A3 3 0 1 0 7 3 Z M16 9 A3 3 0 1 0 16 15 A3 3 0 1 0 16 9 Z M10 15 A3 3 0 1 0 10 21 A3 3 0 1 0 10 15 Z",
        // a box with an arrow leaving it at the upper right
        IconPopOut: "M4 6 H12 V8 H6 V18 H16 V12 H18 V20 H4 Z M14 3 H21 V10 H19 V6.4 L11.7 13.7 L10.3 12.3 L17.6 5 H14 Z",
        // a frame with a filled band at its right side
        IconDock: "M3 4 H21 V20 H3 Z M5 6 V18 H14 V6 Z"
    })
}
