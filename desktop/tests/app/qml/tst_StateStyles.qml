import QtQuick
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop

// The state tags and card borders of the main window's styles: one colour per state class, the
// same in both themes, and the shared neutral look with no class on.
Item {
    width: 400
    height: 200

    Column {
        StateTag {
            id: tag
            text: "fine"
        }
        StateArea {
            id: area
        }
    }

    TestCase {
        name: "StateStyles"
        when: windowShown

        function cleanup() {
            for (const target of [tag, area]) {
                target.ok = target.warning = target.critical = target.broken = false
            }
            WrenholdStyles.dark = false
        }

        function test_each_state_class_has_its_fixed_colours_data() {
            return [
                { tag: "ok", on: "ok", background: "#2E9E4F", text: "#FFFFFF" },
                { tag: "warning", on: "warning", background: "#D9A300", text: "#000000" },
                { tag: "critical", on: "critical", background: "#D64545", text: "#FFFFFF" },
                { tag: "broken", on: "broken", background: "#8A2E2E", text: "#FFFFFF" }
            ]
        }

        function test_each_state_class_has_its_fixed_colours(data) {
            tag[data.on] = true
            area[data.on] = true
            for (const dark of [false, true]) {
                WrenholdStyles.dark = dark
                compare(tag.stateClass, data.on)
                verify(Qt.colorEqual(findChild(tag, "Background").color, data.background),
                       "tag background " + findChild(tag, "Background").color)
                verify(Qt.colorEqual(findChild(tag, "TagText").color, data.text))
                compare(area.stateClass, data.on)
                verify(Qt.colorEqual(area.styleClass.borderColor, data.background))
            }
        }

        function test_without_a_class_the_tag_and_border_follow_the_theme() {
            compare(tag.stateClass, "")
            const background = findChild(tag, "Background")
            verify(Qt.colorEqual(background.color, "#33000000"))
            verify(Qt.colorEqual(area.styleClass.borderColor, "#33000000"))
            WrenholdStyles.dark = true
            verify(Qt.colorEqual(background.color, "#33FFFFFF"))
            verify(Qt.colorEqual(area.styleClass.borderColor, "#33FFFFFF"))
        }

        function test_a_class_switched_off_restores_the_neutral_look() {
            tag.critical = true
            verify(Qt.colorEqual(findChild(tag, "Background").color, "#D64545"))
            tag.critical = false
            compare(tag.stateClass, "")
            verify(Qt.colorEqual(findChild(tag, "Background").color, "#33000000"))
        }

        function test_an_area_is_300_wide_with_a_wide_left_border() {
            compare(area.width, 300)
            compare(area.styleClass.borderThickness.left, 4)
            compare(area.styleClass.borderThickness.top, 1)
            compare(area.styleClass.cornerRadius, 4)
        }
    }
}
