import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wrenhold.Common
import Wrenhold.Desktop

// The monitor page's "FROM EACH LOCATION" section: the newest check from each place the collector
// checks the monitor from, shown only when the checks come from more than one place (the model
// leaves the list empty otherwise).
ColumnLayout {
    id: root

    property MonitorViewModel page

    spacing: 12
    visible: root.page ? root.page.locations.count > 0 : false

    ColumnHeading {
        objectName: "LocationsHeading"
        text: "FROM EACH LOCATION"
        Layout.leftMargin: 4
        Layout.topMargin: 8
    }
    Label {
        objectName: "LocationsNote"
        text: "The main collector judges the alerts with these: down from one place and up from another is a warning, down from every place is critical."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: WrenholdStyles.muted.foreground
        font.pixelSize: 12
        Layout.leftMargin: 4
        Layout.fillWidth: true
    }
    // A column, not a layout, with the rows' widths bound: the rows come and go with every read
    // (see the latest check's details on the page).
    Column {
        id: rows

        objectName: "LocationRows"
        Layout.fillWidth: true

        Repeater {
            model: root.page ? root.page.locations : null

            delegate: LocationRow {
                width: rows.width
            }
        }
    }
}
