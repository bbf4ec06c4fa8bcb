import QtQuick
import QtTest
import Wrenhold.Desktop

// The chart is grabbed from the window and read pixel by pixel: a line must show where its points
// place it and nowhere else. The frame around it is white, so every blue pixel is the line's.
Rectangle {
    width: 160
    height: 80
    color: "white"

    Rectangle {
        id: frame
        x: 10
        y: 10
        width: 102
        height: 52
        color: "white"

        LineChart {
            id: chart
        }
    }

    TestCase {
        name: "LineChart"
        when: windowShown

        readonly property var diagonal: [Qt.point(0, 0), Qt.point(1, 1)]

        function init() {
            chart.width = frame.width
            chart.height = frame.height
            chart.stroke = undefined
            chart.points = []
        }

        function shown() {
            waitForRendering(frame)
            return grabImage(frame)
        }

        // Mostly blue: the default stroke, dodger blue, even where antialiasing blends it with white.
        function blue(image, x, y) {
            const c = image.pixel(x, y)
            return c.b - c.r > 0.25
        }

        function red(image, x, y) {
            const c = image.pixel(x, y)
            return c.r - c.b > 0.25
        }

        function inked(image) {
            let count = 0
            for (let x = 0; x < image.width; ++x) {
                for (let y = 0; y < image.height; ++y) {
                    const c = image.pixel(x, y)
                    if (c.r < 0.9 || c.g < 0.9 || c.b < 0.9) ++count
                }
            }
            return count
        }

        // From (1, 51) to (101, 1): y grows upwards, one unit of margin on every side.
        function test_diagonal_runs_from_bottom_left_to_top_right() {
            chart.points = diagonal
            const image = shown()
            verify(blue(image, 21, 41), "a quarter of the way along")
            verify(blue(image, 51, 26), "half way")
            verify(blue(image, 81, 11), "three quarters of the way")
            verify(blue(image, 2, 50), "near the start")
            verify(blue(image, 100, 1), "near the end")
            verify(!blue(image, 21, 11), "above the line")
            verify(!blue(image, 81, 41), "below the line")
            verify(!blue(image, 51, 5), "top middle")
            verify(!blue(image, 101, 51), "bottom right corner")
        }

        function test_too_few_points_draw_nothing_data() {
            return [
                { tag: "no points", points: [] },
                { tag: "one point", points: [Qt.point(0.5, 0.5)] }
            ]
        }

        function test_too_few_points_draw_nothing(data) {
            chart.points = diagonal
            verify(inked(shown()) > 0, "the line shows first")
            chart.points = data.points
            compare(inked(shown()), 0)
        }

        function test_an_empty_chart_draws_nothing_data() {
            return [
                { tag: "no width", width: 0, height: 52 },
                { tag: "no height", width: 102, height: 0 }
            ]
        }

        function test_an_empty_chart_draws_nothing(data) {
            chart.points = diagonal
            chart.width = data.width
            chart.height = data.height
            compare(inked(shown()), 0)
        }

        function test_stroke_colours_the_line_and_redraws() {
            chart.points = diagonal
            verify(blue(shown(), 51, 26))
            chart.stroke = "red"
            const image = shown()
            verify(red(image, 51, 26))
            verify(!blue(image, 51, 26))
        }

        function test_new_points_redraw() {
            chart.points = diagonal
            verify(blue(shown(), 21, 41))
            chart.points = [Qt.point(0, 0.5), Qt.point(1, 0.5)]
            const image = shown()
            verify(blue(image, 51, 26), "the flat line")
            verify(!blue(image, 21, 41), "the diagonal is gone")
        }

        // A line from x -0.1 to 1.1 crosses the margin to the item's edges.
        function test_points_outside_the_range_are_not_held_in_the_margin() {
            chart.points = [Qt.point(-0.1, 0.5), Qt.point(1.1, 0.5)]
            const image = shown()
            verify(blue(image, 0, 26), "left edge")
            verify(blue(image, 101, 26), "right edge")
        }
    }
}
