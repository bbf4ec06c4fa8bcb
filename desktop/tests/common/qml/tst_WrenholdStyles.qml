import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtTest
import Wrenhold.Common

Item {
    id: root
    width: 400
    height: 300
    Universal.theme: WrenholdStyles.universalTheme

    Column {
        StatusBar {
            id: bar
            width: 300
        }
        Label {
            id: muted
            text: "secondary"
            color: WrenholdStyles.muted.foreground
        }
        StyledBorder {
            id: row
            objectName: "row"
            width: 300
            styleClass: WrenholdStyles.row
        }
        StyledBorder {
            id: failedTag
            styleClass: WrenholdStyles.tag
        }
    }

    TestCase {
        name: "WrenholdStyles"
        when: windowShown

        function cleanup() {
            WrenholdStyles.dark = false
        }

        function test_switchingTheThemeRecoloursAtOnce() {
            const background = findChild(bar, "Background")
            verify(Qt.colorEqual(background.color, "#F2F2F2"))
            verify(Qt.colorEqual(muted.color, "#99000000"))
            compare(root.Universal.theme, Universal.Light)
            const failed = WrenholdStyles.tagFailed.background

            WrenholdStyles.dark = true
            verify(Qt.colorEqual(background.color, "#2B2B2B"), "the status bar kept " + background.color)
            verify(Qt.colorEqual(muted.color, "#99FFFFFF"))
            verify(Qt.colorEqual(findChild(failedTag, "Background").color, "#33FFFFFF"))
            compare(root.Universal.theme, Universal.Dark)
            verify(Qt.colorEqual(WrenholdStyles.tagFailed.background, failed), "a tag colour followed the theme")
        }

        function test_tagColoursAreFixed_data() {
            return [
                { tag: "warn", style: WrenholdStyles.tagWarn, background: "#D9A300", foreground: "#000000" },
                { tag: "differs", style: WrenholdStyles.tagDiffers, background: "#D9A300", foreground: "#000000" },
                { tag: "source", style: WrenholdStyles.tagSource, background: "#2E9E4F", foreground: "#FFFFFF" },
                { tag: "target", style: WrenholdStyles.tagTarget, background: "#D64545", foreground: "#FFFFFF" },
                { tag: "failed", style: WrenholdStyles.tagFailed, background: "#D64545", foreground: "#FFFFFF" }
            ]
        }

        function test_tagColoursAreFixed(data) {
            for (const dark of [false, true]) {
                WrenholdStyles.dark = dark
                verify(Qt.colorEqual(data.style.background, data.background))
                verify(Qt.colorEqual(data.style.foreground, data.foreground))
            }
        }

        function test_aRowTakesThePointerOverItsEmptySpace() {
            const background = findChild(row, "Background")
            verify(row.height > 0)
            mouseMove(root, 390, 290)
            verify(Qt.colorEqual(background.color, "#00FFFFFF"))
            mouseMove(row, row.width - 5, row.height / 2)
            tryVerify(() => Qt.colorEqual(background.color, "#F2F2F2"))
            mouseMove(root, 390, 290)
            tryVerify(() => Qt.colorEqual(background.color, "#00FFFFFF"))
        }

        function test_everyIconIsAShapeOnTheGrid() {
            const keys = ["IconAssistant", "IconImage", "IconCopy", "IconClear", "IconSettings", "IconPopOut", "IconDock"]
            compare(Object.keys(WrenholdStyles.icons).sort(), keys.sort())
            compare(WrenholdStyles.iconGrid, 24)
        }
    }
}
