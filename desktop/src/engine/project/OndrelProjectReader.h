#pragma once

#include <string>

#include "engine/project/OndrelMonitor.h"
#include "engine/project/OndrelProjectFile.h"

namespace wrenhold::ondrel {

// Turns one monitor record of a project file into a monitor and back. Stateless; any number of
// reads and writes may run at once on any thread.
class OndrelProjectReader {
public:
    // The monitor of a record, with every default applied and every word and address in its
    // normal form. The first fault of the record, tested in a fixed order, throws
    // monitor::MonitorProjectException with `path`, a problem text naming the monitor, and line
    // and column 0; a schedule's fault carries the schedule's error as its inner error.
    [[nodiscard]] static OndrelMonitor ReadMonitor(const OndrelProjectMonitor& record, const std::string& path);

    // The same into `into`, which holds the defaults of a monitor made with no values: a list of
    // monitors is read in place rather than each monitor moved into it. On a fault it is left
    // part read.
    static void ReadMonitor(const OndrelProjectMonitor& record, const std::string& path, OndrelMonitor& into);

    // The record of a monitor for saving: only the keys its kind takes, and only where they
    // differ from what ReadMonitor assumes when the key is left out. Lists are copied.
    [[nodiscard]] static OndrelProjectMonitor ToFile(const OndrelMonitor& monitor);
};

}  // namespace wrenhold::ondrel
