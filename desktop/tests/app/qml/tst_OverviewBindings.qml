import QtQuick
import QtTest
import Wrenhold.Desktop
import Wrenhold.Testing

// What the overview's form and the monitor page bind: a card's row and points, a group's title and
// cards, and a check's details, read through the QML engine.
Rectangle {
    width: 160
    height: 80
    color: "white"

    LineChart {
        id: sparkline
        width: 102
        height: 52
        points: OverviewHarness.card.points
    }

    Repeater {
        id: groups
        model: OverviewHarness.overview.groups
        delegate: Item {
            required property var item
            property string title: item.title
            property int cards: item.cards.length
        }
    }

    TestCase {
        name: "OverviewBindings"
        when: windowShown

        function test_a_card_gives_its_points_to_a_line_chart() {
            compare(sparkline.points.length, 3)
            fuzzyCompare(sparkline.points[0].y, 0.5, 1e-9)
            compare(sparkline.points[2].x, 1)
            waitForRendering(sparkline)
            const image = grabImage(sparkline)
            let blue = 0
            for (let x = 0; x < image.width; x += 2) {
                for (let y = 0; y < image.height; ++y) {
                    const c = image.pixel(x, y)
                    if (c.b - c.r > 0.25) ++blue
                }
            }
            verify(blue > 20, "the sparkline is drawn")
        }

        function test_a_card_shows_its_row() {
            const card = OverviewHarness.card
            verify(card.hasLine)
            compare(card.response, "50 ms")
            compare(card.row.name, "Shop")
            compare(card.row.line, "Answered 200 OK.")
            verify(card.row.isOk)
            compare(card.row.stateText, "fine")
            compare(card.row.ondrel, "3 of 3 checks up here")
            verify(card.openCommand.canExecute)
        }

        function test_groups_list_their_title_and_cards() {
            compare(OverviewHarness.overview.groups.count, 1)
            compare(groups.count, 1)
            compare(groups.itemAt(0).title, "Front")
            compare(groups.itemAt(0).cards, 1)
            verify(OverviewHarness.overview.note.length > 0)
            verify(!OverviewHarness.overview.hasAlerts)
        }

        function test_a_checks_details_are_readable() {
            const check = OverviewHarness.check
            verify(check.hasDetails)
            compare(check.details.length, 1)
            compare(check.details[0].name, "Status")
            compare(check.details[0].value, "200 OK")
            compare(check.from, "here")
        }
    }
}
