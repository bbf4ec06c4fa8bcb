import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing

// The monitor page in a window with a status bar, as in the main window: the bar shows the page's
// busy text and message, and the error line stays on the page.
Item {
    id: root
    width: 900
    height: 600

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        MonitorView {
            id: view
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        StatusBar {
            id: bar
            Layout.fillWidth: true
        }
    }

    TestCase {
        name: "MonitorViewWithBar"
        when: windowShown

        function named(parent, objectName) {
            const found = findChild(parent, objectName)
            verify(found, "no " + objectName)
            return found
        }

        function cleanup() {
            MonitorPageHarness.release()
        }

        function test_the_bar_shows_the_busy_text_and_the_message_and_the_page_the_error() {
            const page = MonitorPageHarness.page(false)
            view.model = page
            waitForRendering(view)

            MonitorPageHarness.hold()
            MonitorPageHarness.answer({ state: "ok", summary: "Answered 200 OK." })
            page.checkNowCommand.execute()
            tryVerify(() => page.isBusy)
            const busy = named(view, "BusyNote")
            compare(busy.implicitHeight, 0)
            verify(!named(busy, "Body").visible)
            verify(named(bar, "Bar").visible)
            compare(named(bar, "DoingText").text, "Checking web")
            MonitorPageHarness.release()
            tryVerify(() => !page.isBusy)

            verify(!named(view, "Message").visible)
            compare(named(bar, "MessageText").text, "web is fine: Answered 200 OK.")
            verify(!named(bar, "Bar").visible)

            MonitorPageHarness.answer({ state: "critical", summary: "No answer." })
            page.checkNowCommand.execute()
            tryVerify(() => !page.isBusy && page.hasError)
            verify(named(view, "Error").visible)
            compare(named(view, "Error").text, "web is down: No answer.")
        }
    }
}
