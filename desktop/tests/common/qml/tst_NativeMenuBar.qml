import QtQuick
import QtTest
import Wrenhold.Common
import Wrenhold.Testing

// A window's menu drawn inside the window: one menu per top entry with its entries, separators and
// submenus in order; an entry with a command follows whether the command can run and runs it; an
// entry without one triggers its handler; a disabled entry does neither.
Item {
    width: 400
    height: 200

    property int handled: 0

    NativeMenu {
        id: nativeMenu

        NativeMenuItem {
            header: "File"
            menu: NativeMenu {
                NativeMenuItem {
                    id: checkAll
                    header: "Check all now"
                    gesture: "F5"
                    command: CommandHarness.command
                }
                NativeMenuItemSeparator {}
                NativeMenuItem {
                    id: exit
                    header: "Exit"
                    onTriggered: handled += 1
                }
                NativeMenuItem {
                    header: "More"
                    menu: NativeMenu {
                        NativeMenuItem {
                            header: "Deeper"
                        }
                    }
                }
            }
        }
        NativeMenuItem {
            header: "Help"
            menu: NativeMenu {
                NativeMenuItem {
                    header: "About"
                }
            }
        }
    }

    NativeMenuBar {
        id: bar
        menu: nativeMenu
    }

    TestCase {
        name: "NativeMenuBar"
        when: windowShown

        function cleanup() {
            checkAll.isEnabled = true
            exit.isEnabled = true
            if (CommandHarness.command.isRunning) {
                CommandHarness.finish()
                tryVerify(() => !CommandHarness.command.isRunning)
            }
        }

        function test_each_top_entry_is_a_menu_with_its_entries_in_order() {
            compare(bar.count, 2)
            compare(bar.menuAt(0).title, "File")
            compare(bar.menuAt(1).title, "Help")
            const file = bar.menuAt(0)
            compare(file.count, 4)
            compare(file.itemAt(0).text, "Check all now")
            compare(file.itemAt(0).gesture, "F5")
            verify(file.itemAt(1).text === undefined || file.itemAt(1).text === "", "the separator is an entry")
            compare(file.itemAt(2).text, "Exit")
            compare(file.itemAt(2).gesture, "")
            compare(file.menuAt(3).title, "More")
            compare(file.menuAt(3).itemAt(0).text, "Deeper")
        }

        function test_an_entry_runs_its_command_and_follows_whether_it_can_run() {
            const item = bar.menuAt(0).itemAt(0)
            const runs = CommandHarness.runs
            verify(item.enabled)
            item.triggered()
            compare(CommandHarness.runs, runs + 1)
            verify(!item.enabled, "the entry stayed enabled while its command ran")
            CommandHarness.finish()
            tryVerify(() => item.enabled)
        }

        function test_an_entry_without_a_command_triggers_its_handler() {
            const before = handled
            bar.menuAt(0).itemAt(2).triggered()
            compare(handled, before + 1)
        }

        function test_a_disabled_entry_does_nothing() {
            checkAll.isEnabled = false
            exit.isEnabled = false
            const item = bar.menuAt(0).itemAt(0)
            verify(!item.enabled)
            const runs = CommandHarness.runs
            const before = handled
            checkAll.trigger()
            exit.trigger()
            compare(CommandHarness.runs, runs)
            compare(handled, before)
        }

        // The relative luminance of a colour, for the contrast of a text on its ground.
        function luminance(c) {
            const channel = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
            return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
        }

        // A colour with its transparency, and the opacity of what draws it, laid over an opaque ground.
        function over(top, ground, opacity) {
            const alpha = top.a * (opacity === undefined ? 1 : opacity)
            const mix = (a, b) => a * alpha + b * (1 - alpha)
            return Qt.rgba(mix(top.r, ground.r), mix(top.g, ground.g), mix(top.b, ground.b), 1)
        }

        // A disabled entry lies on the menu's colour, as an idle entry does, not on a band, and its
        // text is muted yet readable (a contrast of at least 4.5 to 1).
        function test_a_disabled_entry_is_drawn_muted_without_a_band() {
            checkAll.isEnabled = false
            const file = bar.menuAt(0)
            const disabled = file.itemAt(0)
            const idle = file.itemAt(2)
            verify(!disabled.enabled)
            verify(idle.enabled && !idle.highlighted)
            verify(Qt.colorEqual(disabled.background.color, idle.background.color),
                   "the disabled entry lies on " + disabled.background.color + ", not " + idle.background.color)
            const ground = over(disabled.background.color, file.background.color)
            for (const name of ["Header", "Gesture"]) {
                const label = findChild(disabled, name)
                const text = over(label.color, ground, label.opacity)
                const lighter = Math.max(luminance(text), luminance(ground))
                const darker = Math.min(luminance(text), luminance(ground))
                verify((lighter + 0.05) / (darker + 0.05) >= 4.5, "the disabled " + name + " reads at too low a contrast")
            }
            verify(!Qt.colorEqual(findChild(disabled, "Header").color, findChild(idle, "Header").color),
                   "the disabled text is not muted")
        }

        // A menu closed by Escape while the pointer rests on its title leaves the bar as it was:
        // the next click on another title opens that title's menu.
        function test_a_click_after_escape_opens_the_next_menu() {
            const fileTitle = bar.itemAt(0)
            const helpTitle = bar.itemAt(1)
            // The titles follow the pointer, as on a desktop with hover effects.
            fileTitle.hoverEnabled = true
            helpTitle.hoverEnabled = true
            mouseClick(fileTitle)
            const file = bar.menuAt(0)
            tryVerify(() => file.opened, 5000, "File opened")
            mouseMove(fileTitle)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !file.visible, 5000, "Escape closed File")
            mouseMove(helpTitle)
            mouseClick(helpTitle)
            const help = bar.menuAt(1)
            tryVerify(() => help.opened, 5000, "the click on Help opened it")
            verify(!file.visible)
            verify(help.y >= helpTitle.height - 1, "Help opens below its title")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !help.visible, 5000, "Escape closed Help")
        }

        function test_a_menu_is_as_wide_as_its_widest_entry() {
            const file = bar.menuAt(0)
            for (let i = 0; i < file.count; ++i)
                verify(file.width >= file.itemAt(i).implicitWidth + file.leftPadding + file.rightPadding,
                       "entry " + i + " is wider than its menu")
            const entry = file.itemAt(0)
            const header = findChild(entry, "Header")
            const gesture = findChild(entry, "Gesture")
            verify(header.implicitWidth > 0)
            compare(gesture.text, "F5")
            verify(entry.implicitWidth >= header.implicitWidth + gesture.implicitWidth,
                   "the gesture overlaps the entry's text")
        }
    }
}
