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
