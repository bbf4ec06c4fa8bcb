// One watched process of a host report on the monitor page (an item of the page's processes).
WatchedRow {
    prefix: "Process "
}
