import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The page of one monitor, shown on the main window's right while the monitor is selected: a fixed
// band with the monitor's name, kind, state, target and schedule, its two commands, the busy note,
// the error line and the message, and below it a scrolling body whose sections follow one another
// in a single stack, the latest check first. Everything comes from the page's model; the page keeps
// nothing of its own, so it shows whatever model it is given.
Item {
    id: root

    property MonitorViewModel model

    // The latest check, which the latest-check card reads; null until there is one.
    readonly property CheckRowViewModel latest: model ? model.latest : null

    // The width of the checks' WHEN column: the widest time the user's locale writes (a time late in
    // the day, late in the month, in each month), so that no time runs into the next column.
    readonly property real whenWidth: {
        let widest = CheckColumns.when
        for (let month = 0; month < 12; ++month) {
            const time = new Date(2026, month, 28, 23, 58, 58).toLocaleString(Qt.locale(), Locale.ShortFormat)
            widest = Math.max(widest, Math.ceil(whenMetrics.advanceWidth(time)) + 2)
        }
        return widest
    }

    // The font of a check's time, which the WHEN column is measured in.
    Label {
        id: whenFont
        visible: false
    }
    FontMetrics {
        id: whenMetrics
        font: whenFont.font
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The fixed band.
        ColumnLayout {
            objectName: "Band"
            spacing: 4
            Layout.fillWidth: true
            Layout.bottomMargin: 8

            GridLayout {
                id: header
                objectName: "Header"

                // Room for the name beside its tags and the commands; with less (a small window with
                // the assistant docked) the commands go under the name, so that both stay in sight.
                // A fixed width, not one read from the tags and buttons, which the layout sizes.
                readonly property bool narrow: root.width < 520

                columns: narrow ? 1 : 2
                columnSpacing: 10
                Layout.fillWidth: true

                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true

                    RowLayout {
                        spacing: 10
                        Layout.fillWidth: true

                        // A long name gives way to the tags and the buttons: the name may shrink to
                        // nothing (only an item that fills may shrink in a layout) but never grows past
                        // its own width, so the tags stay beside it.
                        CutText {
                            objectName: "MonitorName"
                            text: ShownText.line(root.model ? root.model.name : "")
                            tip: root.model ? root.model.name : ""
                            font.pixelSize: WrenholdStyles.heading.fontSize
                            font.weight: WrenholdStyles.heading.fontWeight
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                            Layout.maximumWidth: Math.ceil(implicitWidth)
                            Layout.alignment: Qt.AlignVCenter
                        }
                        KindTag {
                            objectName: "KindTag"
                            text: root.model ? root.model.kind : ""
                            Layout.alignment: Qt.AlignVCenter
                        }
                        StateTag {
                            objectName: "StateTag"
                            text: root.model ? root.model.stateText : ""
                            ok: root.model ? root.model.isOk : false
                            warning: root.model ? root.model.isWarning : false
                            critical: root.model ? root.model.isCritical : false
                            broken: root.model ? root.model.isFailed : false
                            Layout.alignment: Qt.AlignVCenter
                        }
                        // Keeps the name and the tags together at the left.
                        Item {
                            Layout.fillWidth: true
                        }
                    }
                    SelectableText {
                        objectName: "Where"
                        text: ShownText.block(root.model ? root.model.where : "")
                        color: WrenholdStyles.muted.foreground
                        font.pixelSize: 12
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "Schedule"
                        text: root.model ? root.model.schedule : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: WrenholdStyles.muted.foreground
                        font.pixelSize: 12
                        Layout.fillWidth: true
                    }
                }
                RowLayout {
                    id: commands
                    objectName: "Commands"
                    spacing: 10

                    Button {
                        id: readAgain

                        objectName: "ReadAgain"
                        text: "Read again"
                        leftPadding: 14
                        topPadding: 5
                        rightPadding: 14
                        bottomPadding: 5
                        visible: root.model ? root.model.hasStore : false
                        enabled: root.model ? root.model.readHistoryCommand.canExecute : false
                        onClicked: root.model.readHistoryCommand.execute()

                        PlainToolTip {
                            text: "Read the checks and the ondrel from the history store again"
                            visible: readAgain.hovered
                            delay: Qt.styleHints.mousePressAndHoldInterval
                        }
                    }
                    Button {
                        id: checkNow

                        objectName: "CheckNow"
                        text: "Check now"
                        highlighted: true
                        leftPadding: 14
                        topPadding: 5
                        rightPadding: 14
                        bottomPadding: 5
                        enabled: root.model ? root.model.checkNowCommand.canExecute : false
                        onClicked: root.model.checkNowCommand.execute()

                        PlainToolTip {
                            text: "Check the monitor from this computer now (Ctrl+R)"
                            visible: checkNow.hovered
                            delay: Qt.styleHints.mousePressAndHoldInterval
                        }
                    }
                }
            }
            BusyNote {
                objectName: "BusyNote"
                text: root.model ? root.model.doing : ""
                visible: root.model ? root.model.isBusy : false
                Layout.fillWidth: true
            }
            Label {
                objectName: "Error"
                text: ShownText.block(root.model ? root.model.error : "")
                textFormat: Text.PlainText
                wrapMode: WrenholdStyles.error.wrapMode
                color: WrenholdStyles.error.foreground
                visible: root.model ? root.model.hasError : false
                Layout.fillWidth: true
            }
            StatusNote {
                objectName: "Message"
                text: ShownText.block(root.model ? root.model.message : "")
                wrapMode: Text.Wrap
                color: WrenholdStyles.muted.foreground
                font.pixelSize: 12
                Layout.fillWidth: true
            }
        }

        // The body: a list whose rows are the checks, so that only the rows in or near view exist
        // (a span can hold tens of thousands of checks). The sections down to the checks' column
        // titles are its header and the sections after the checks its footer; each keeps, towards
        // the rows, the spacing the sections have between one another.
        ListView {
            id: scroller
            objectName: "Body"

            // The width the sections and rows take: the scroll bar, shown for as long as the body
            // holds more than its room, stands beside them instead of over their right edge. Its
            // room is kept also while it is hidden, so that it never changes the width of the text
            // whose height decides whether it shows.
            readonly property real sectionsWidth: width - bodyScrollBar.implicitWidth
            // Whether the body shows its top, where the latest check is. A check that comes in grows
            // the sections above the rows (the latest check's card, the chart), which moves the top
            // up out of a list that keeps its place; a body at its top goes back to it, while one
            // the user scrolled stays where it was left.
            property bool atTop: true

            // Back to the top, once the list has arranged itself, and to stay there; another page
            // opens at its top too.
            function toTop() {
                positionViewAtBeginning()
                atTop = true
            }

            clip: true
            contentWidth: width
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            // No row is current: a current row would be scrolled into view when the first check
            // arrives, moving the latest check out of it.
            currentIndex: -1
            highlightFollowsCurrentItem: false
            model: root.model ? root.model.checks : null
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical: ScrollBar {
                id: bodyScrollBar
                objectName: "BodyScrollBar"
                policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            onContentYChanged: atTop = contentY <= originY + 0.5
            // Decided now, while atTop still says where the body was before the sections grew.
            onOriginYChanged: if (atTop) Qt.callLater(toTop)

            Connections {
                target: root
                function onModelChanged() { scroller.toTop() }
            }

            header: Item {
                width: scroller.sectionsWidth
                height: sections.implicitHeight + sections.spacing

                ColumnLayout {
                    id: sections
                    width: parent.width
                    spacing: 12

                    // Section 1: the latest check.
                    Label {
                        objectName: "LatestHeading"
                        text: "LATEST CHECK"
                        textFormat: Text.PlainText
                        color: WrenholdStyles.column.foreground
                        font.pixelSize: WrenholdStyles.column.fontSize
                        font.weight: WrenholdStyles.column.fontWeight
                        Layout.leftMargin: 4
                    }
                    Label {
                        objectName: "NotChecked"
                        text: "Not checked yet. Check now checks it from this computer; the collector keeps every check when the project has a history store."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: WrenholdStyles.muted.foreground
                        font.pixelSize: 12
                        visible: root.model ? !root.model.hasLatest : false
                        Layout.leftMargin: 4
                        Layout.fillWidth: true
                    }
                    StyledBorder {
                        id: latestCard
                        objectName: "LatestCard"
                        styleClass: WrenholdStyles.card
                        visible: root.model ? root.model.hasLatest : false
                        Layout.fillWidth: true

                        ColumnLayout {
                            // The width the card has once shown, not the card's own: a card hidden
                            // until the first check has no width yet, and a stack whose width comes in
                            // the same moment as its rows change is arranged by the layouts with the
                            // rows' sizes from before (a squeezed state tag, figures over each other).
                            width: sections.width - latestCard.padding.left - latestCard.padding.right
                            spacing: 6

                            // The time goes under the state tag in a narrow page, leaving the
                            // summary the width beside the tag.
                            GridLayout {
                                id: latestTop
                                readonly property bool narrow: sections.width < 460
                                columns: narrow ? 2 : 3
                                columnSpacing: 10
                                Layout.fillWidth: true

                                StateTag {
                                    objectName: "LatestTag"
                                    text: root.latest ? root.latest.stateText : ""
                                    ok: root.latest ? root.latest.isOk : false
                                    warning: root.latest ? root.latest.isWarning : false
                                    critical: root.latest ? root.latest.isCritical : false
                                    broken: root.latest ? root.latest.isFailed : false
                                    Layout.alignment: Qt.AlignVCenter
                                }
                                SelectableText {
                                    objectName: "LatestSummary"
                                    text: root.latest ? root.latest.summary : ""
                                    font.weight: Font.DemiBold
                                    Layout.fillWidth: true
                                    Layout.alignment: Qt.AlignVCenter
                                }
                                Label {
                                    objectName: "LatestWhen"
                                    text: root.latest ? root.latest.when : ""
                                    textFormat: Text.PlainText
                                    color: WrenholdStyles.muted.foreground
                                    font.pixelSize: 12
                                    Layout.columnSpan: latestTop.narrow ? 2 : 1
                                    Layout.alignment: Qt.AlignVCenter
                                }
                            }
                            RowLayout {
                                spacing: 16
                                Layout.fillWidth: true

                                Label {
                                    objectName: "LatestResponse"
                                    text: root.latest ? root.latest.response : ""
                                    textFormat: Text.PlainText
                                    color: WrenholdStyles.muted.foreground
                                    font.pixelSize: 12
                                    visible: root.latest ? root.latest.response.length > 0 : false
                                }
                                Label {
                                    objectName: "LatestExpiry"
                                    text: root.latest ? root.latest.expiry : ""
                                    textFormat: Text.PlainText
                                    color: WrenholdStyles.muted.foreground
                                    font.pixelSize: 12
                                    visible: root.latest ? root.latest.expiry.length > 0 : false
                                }
                                Label {
                                    objectName: "LatestFrom"
                                    text: ShownText.line("Checked from " + (root.latest ? root.latest.from : ""))
                                    textFormat: Text.PlainText
                                    color: WrenholdStyles.muted.foreground
                                    font.pixelSize: 12
                                }
                                // Keeps the figures at the start of the row.
                                Item {
                                    Layout.fillWidth: true
                                }
                            }
                            SelectableText {
                                objectName: "LatestError"
                                text: root.latest ? root.latest.error : ""
                                color: WrenholdStyles.error.foreground
                                font.pixelSize: 12
                                visible: root.latest ? root.latest.hasError : false
                                Layout.fillWidth: true
                            }
                            // A column, not a layout: its rows go and come with every check. A layout
                            // keeps a removed row in its arrangement until its next polish, and a width
                            // change of the card before that (the card showing, the window resized)
                            // arranges it with the row already deleted.
                            Column {
                                id: latestDetails
                                objectName: "LatestDetails"
                                spacing: 0
                                visible: root.latest ? root.latest.hasDetails : false
                                Layout.topMargin: 4
                                Layout.fillWidth: true

                                Repeater {
                                    model: root.latest ? root.latest.details : []

                                    delegate: DetailRow {
                                        width: latestDetails.width
                                    }
                                }
                            }
                        }
                    }

                    // Sections 2 to 7: the heartbeat's calls, the host's reports and its agent.
                    CalledAtSection { model: root.model; Layout.fillWidth: true }
                    LatestReportSection { model: root.model; Layout.fillWidth: true }
                    HostChartsSection { model: root.model; Layout.fillWidth: true }
                    HostListsSection { model: root.model; Layout.fillWidth: true }
                    EventLogSection { model: root.model; Layout.fillWidth: true }
                    AgentSection { model: root.model; Layout.fillWidth: true }

                    // Sections 8 to 10: response times, availability, locations and the checks' heading; the
                    // checks themselves are the list's rows.
                    ResponseTimeSection {
                        page: root.model
                        sectionWidth: scroller.sectionsWidth
                        Layout.fillWidth: true
                    }
                    LocationsSection {
                        page: root.model
                        Layout.fillWidth: true
                    }
                    ChecksSection {
                        page: root.model
                        whenWidth: root.whenWidth
                        rowWidth: scroller.sectionsWidth
                        Layout.fillWidth: true
                    }
                }
            }

            delegate: CheckRow {
                width: scroller.sectionsWidth
                whenWidth: root.whenWidth
            }

            // A column, not a layout: a layout the list makes as its footer is not arranged again
            // when a section grows (the details' card filling in), so the page would end above the
            // section's end; each section, a layout of its own, arranges itself.
            footer: Column {
                width: scroller.sectionsWidth
                topPadding: spacing
                spacing: 12

                // Sections 11 to 13: maintenance, incidents and the monitor's details.
                MaintenanceSection { model: root.model; width: parent.width }
                IncidentsSection { model: root.model; width: parent.width }
                DetailsSection { model: root.model; width: parent.width }
            }
        }
    }
}
