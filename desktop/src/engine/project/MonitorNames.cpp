#include "engine/project/MonitorNames.h"

namespace wrenhold::ondrel {

MonitorNames::MonitorNames(std::span<const OndrelMonitor> monitors) {
    for (const OndrelMonitor& monitor : monitors) {
        names_.Add(monitor.Name);
        if (monitor.Group) groups_.Add(*monitor.Group);
    }
}

}  // namespace wrenhold::ondrel
