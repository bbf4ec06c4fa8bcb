// One watched service of a host report on the monitor page (an item of the page's services).
WatchedRow {
    prefix: "Service "
}
