import QtQuick
import QtQuick.Controls
import QtTest
import Wrenhold.Common
import Wrenhold.Desktop
import Wrenhold.Testing

// The monitor page's heartbeat, host report and agent sections over real page models, the host's
// reports coming from a scripted history store: which sections each kind of monitor shows, what the
// charts say with too few reports, the range box they share, and the copy and token buttons.
Item {
    id: root
    width: 1000
    height: 800

    MonitorView {
        id: view
        anchors.fill: parent
    }

    // A page made with its model, as the main window's page host makes it when a monitor is picked.
    Loader {
        id: fresh

        property MonitorViewModel page

        anchors.fill: parent
        active: false
        sourceComponent: MonitorView {
            model: fresh.page
        }
    }

    // A report of the host, `minutesAgo` old, at `cpu` percent.
    function report(minutesAgo, cpu, extra) {
        const made = { minutesAgo: minutesAgo, cpu: cpu, memoryUsedMb: 1024, memoryTotalMb: 4096,
                       host: "db-1", os: "Debian 12", agent: "1.4",
                       disks: [{ name: "/", totalMb: 10000, freeMb: 2500 }],
                       services: [{ name: "sshd", running: true }],
                       processes: [{ name: "postgres", count: 3 }] }
        return Object.assign(made, extra || {})
    }

    TestCase {
        name: "MonitorSections"
        when: windowShown

        readonly property var sections: ["CalledAtSection", "LatestReportSection", "HostChartsSection",
                                         "HostListsSection", "EventLogSection", "AgentSection"]

        function named(objectName, within) {
            const found = findChild(within || view, objectName)
            verify(found, "no " + objectName)
            return found
        }

        // With a store, reads the page's history and waits until the read ends; then gives the page
        // to the view and waits until it shows.
        function show(kind, hasStore) {
            const page = MonitorPageHarness.pageOf(kind, hasStore)
            if (hasStore) {
                verify(page.readHistoryCommand.canExecute)
                page.readHistoryCommand.execute()
                tryVerify(() => !page.isBusy && !page.readHistoryCommand.isRunning)
                compare(page.error, "")
            }
            view.model = page
            waitForRendering(view)
            return page
        }

        function shownSections() {
            return sections.filter(name => named(name).visible)
        }

        function cleanup() {
            MonitorPageHarness.storeReports([])
            view.model = null
        }

        function test_sections_per_kind_data() {
            const hosts = ["LatestReportSection", "HostChartsSection", "AgentSection"]
            const reported = ["LatestReportSection", "HostChartsSection", "HostListsSection", "EventLogSection",
                              "AgentSection"]
            return [
                { tag: "url", kind: "url", hasStore: true, reports: [], shown: [] },
                { tag: "url without a store", kind: "url", hasStore: false, reports: [], shown: [] },
                { tag: "heartbeat", kind: "heartbeat", hasStore: true, reports: [], shown: ["CalledAtSection"] },
                { tag: "heartbeat without a store", kind: "heartbeat", hasStore: false, reports: [],
                  shown: ["CalledAtSection"] },
                { tag: "host without a store", kind: "host", hasStore: false, reports: [], shown: hosts,
                  note: "The reports need the history store." },
                { tag: "host without reports", kind: "host", hasStore: true, reports: [], shown: hosts,
                  note: "No reports over these hours. The agent reports every minute once it is installed." },
                { tag: "host with a report", kind: "host", hasStore: true, reports: [report(1, 12)],
                  shown: reported, note: "1 report over 24 hours" }
            ]
        }

        function test_sections_per_kind(data) {
            MonitorPageHarness.storeReports(data.reports)
            const page = show(data.kind, data.hasStore)
            compare(shownSections(), data.shown)
            if (data.kind !== "host") return
            const hasReport = data.reports.length > 0
            compare(page.hasReport, hasReport)
            compare(named("LatestReportHeading").visible, true)
            // Without a report the note stands under both headings; with one, under the charts' only.
            compare(named("LatestReportNote").visible, !hasReport)
            compare(named("ReportCard").visible, hasReport)
            compare(named("HostChartsNote").text, data.note)
            if (!hasReport) compare(named("LatestReportNote").text, data.note)
            // The two sections are laid out one under the other, the report's first.
            verify(named("LatestReportSection").y < named("HostChartsSection").y)
            verify(named("HostChartsSection").y < named("AgentSection").y)
        }

        function test_chart_notes_data() {
            return [
                { tag: "no report", reports: [], chart: false, cpuNote: "", diskNote: "" },
                { tag: "one report", reports: [report(1, 12)], chart: false,
                  cpuNote: "12% to 12% in use, 12% last", diskNote: "25% to 25% free on the fullest drive, 25% last" },
                { tag: "two reports", reports: [report(1, 40), report(2, 10)], chart: true,
                  cpuNote: "10% to 40% in use, 40% last", diskNote: "25% to 25% free on the fullest drive, 25% last" },
                { tag: "two reports without drives", reports: [report(1, 40, { disks: [] }), report(2, 10, { disks: [] })],
                  chart: true, disk: false, cpuNote: "10% to 40% in use, 40% last", diskNote: "" }
            ]
        }

        function test_chart_notes(data) {
            MonitorPageHarness.storeReports(data.reports)
            show("host", true)
            const disk = data.disk === undefined ? data.chart : data.disk
            const cards = [{ name: "CpuCard", title: "CPU", chart: data.chart, note: data.cpuNote },
                           { name: "MemoryCard", title: "MEMORY", chart: data.chart,
                             note: data.reports.length > 0 ? "25% to 25% in use, 25% last" : "" },
                           { name: "DiskCard", title: "DISK FREE", chart: disk, note: data.diskNote }]
            for (const card of cards) {
                const item = named(card.name)
                compare(named("Title", item).text, card.title)
                compare(named("Chart", item).visible, card.chart, card.name)
                compare(named("NoChart", item).visible, !card.chart, card.name)
                compare(named("NoChart", item).text, "No reports to chart.")
                compare(named("Note", item).text, card.note)
                compare(named("Note", item).visible, card.note.length > 0, card.name)
                if (card.chart) verify(named("Chart", item).height === 90)
            }
        }

        function test_report_card_and_lists() {
            MonitorPageHarness.storeReports([
                report(1, 95, { disks: [], services: [{ name: "sshd", running: false, state: "stopped" }],
                                events: [{ minutesAgo: 3, source: "kernel", id: 41, message: "<b>disk</b> error" }] }),
                report(2, 10)
            ])
            const page = show("host", true)
            compare(named("ReportHostLine").text, "db-1, Debian 12, agent 1.4")
            compare(named("ReportWhen").text, page.reportWhen)
            verify(named("ReportWhen").text.startsWith("Reported "))
            compare(page.figures.count, 4)
            compare(named("Value", named("Figures")).text, "95%")
            verify(named("NoDrives").visible)
            verify(!named("NoServices").visible)
            // The event's message shows as the characters it is.
            verify(named("Events").visible)
            verify(!named("NoEvents").visible)
            compare(named("Message", named("Events")).text, "<b>disk</b> error")

            // A later read without events or drives turns the notes back.
            MonitorPageHarness.storeReports([report(1, 10)])
            page.readHistoryCommand.execute()
            tryVerify(() => !page.isBusy && !page.readHistoryCommand.isRunning)
            waitForRendering(view)
            verify(!named("Events").visible)
            verify(named("NoEvents").visible)
            verify(!named("NoDrives").visible)
        }

        function test_range_box_follows_the_model_and_sets_it() {
            const page = show("host", false)
            const box = named("HostHours")
            compare(box.model, page.hourChoices)
            compare(box.currentIndex, 2)
            compare(box.displayText, "24 hours")
            page.historyHours = 3
            compare(box.currentIndex, 3)
            // A choice in the box reaches the model, and the box still follows the model after it.
            box.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(page.historyHours, 4)
            page.historyHours = 0
            compare(box.displayText, "The last hour")
        }

        function test_heartbeat_copy_copies_the_shell_line() {
            const page = show("heartbeat", false)
            compare(named("HeartbeatAddress").text, page.heartbeatAddress)
            verify(page.heartbeatAddress.length > 0)
            compare(named("ShellLine").text, page.shellLine)
            compare(named("PowerShellLine").text, page.powerShellLine)
            compare(named("FailLine").text, "On a failure, call " + page.failLine)
            mouseClick(named("CopyShellLine"))
            tryVerify(() => !page.copyAddressCommand.isRunning)
            compare(MonitorPageHarness.clipboard(), page.shellLine)
        }

        function test_a_heartbeat_without_a_token_has_an_empty_failure_line() {
            const page = MonitorPageHarness.pageWith({ kind: "heartbeat", name: "Nightly" }, false)
            view.model = page
            waitForRendering(view)
            compare(page.failLine, "")
            compare(named("FailLine").text, "")
        }

        function test_agent_rows_data() {
            return [
                { tag: "Windows", row: "WindowsRow", line: "windowsInstallLine",
                  tip: "PowerShell as administrator, in the folder with install-agent.ps1" },
                { tag: "Linux", row: "LinuxRow", line: "linuxInstallLine", tip: "A shell, in the folder with install-agent.sh" },
                { tag: "without scripts", row: "CommandRow", line: "commandInstallLine",
                  tip: "With the wrenhold command on the host" }
            ]
        }

        function test_agent_rows(data) {
            const page = show("host", false)
            const row = named(data.row)
            compare(named("Value", row).text, page[data.line])
            verify(page[data.line].length > 0)
            compare(findChild(named("Label", row), "ToolTip").text, data.tip)
            mouseClick(named("Button", row))
            tryVerify(() => !page.copyLineCommand.isRunning)
            compare(MonitorPageHarness.clipboard(), page[data.line])
        }

        // The rows of the heartbeat's and the agent's cards get their width only as a new page first
        // shows, and must take their places with it.
        function test_card_rows_keep_their_places_on_a_new_page_data() {
            return [
                { tag: "heartbeat", kind: "heartbeat", card: "CalledAtCard", rows: ["ShellRow"],
                  parts: ["ShellLine", "CopyShellLine"] },
                { tag: "host", kind: "host", card: "AgentCard",
                  rows: ["ReportsTo", "TokenHashRow", "WindowsRow", "LinuxRow", "CommandRow"],
                  parts: ["Label", "Value", "Button"] }
            ]
        }

        function test_card_rows_keep_their_places_on_a_new_page(data) {
            fresh.page = MonitorPageHarness.pageOf(data.kind, false)
            fresh.active = true
            waitForRendering(fresh.item)
            const card = named(data.card, fresh.item)
            let above = 0
            for (const name of data.rows) {
                const row = named(name, card)
                verify(row.y > above, name + " lies over the row above it")
                above = row.y
                for (const part of data.parts) {
                    const item = named(part, row)
                    if (!item.visible) continue
                    verify(item.y >= 0 && item.y + item.height <= row.height, name + "'s " + part + " lies outside it")
                }
            }
            fresh.active = false
        }

        function test_agent_token_and_fingerprint() {
            const page = show("host", false)
            compare(named("Value", named("ReportsTo")).text, page.agentAddress)
            // A listener without a certificate: no fingerprint row, but its note.
            verify(!named("FingerprintRow").visible)
            verify(named("FingerprintNote").visible)
            compare(named("FingerprintNote").text, page.fingerprintNote)
            verify(page.fingerprintNote.startsWith("The listener serves plain http"))
            compare(named("Value", named("TokenHashRow")).text,
                    "None yet. Make a token and put its hash in the project file as tokenHash.")
            verify(!named("MadeTokenRow").visible)
            mouseClick(named("Button", named("TokenHashRow")))
            tryVerify(() => page.hasMadeToken)
            waitForRendering(view)
            verify(named("MadeTokenRow").visible)
            compare(named("Value", named("MadeTokenRow")).text, page.madeTokenHash)
            verify(page.madeTokenHash.startsWith("sha256:"))
            compare(named("Value", named("TokenHashRow")).text,
                    "None yet. Make a token and put its hash in the project file as tokenHash.")
        }
    }
}
