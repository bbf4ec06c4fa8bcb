#include "engine/probes/net/TcpPort.h"

#include "engine/project/OndrelException.h"
#include "engine/project/OndrelProject.h"

#include <string>

namespace wrenhold::ondrel {

std::uint16_t TcpPort(const OndrelMonitor& monitor) {
    if (monitor.Port < 1 || monitor.Port > 65535) {
        throw OndrelException("The port " + std::to_string(monitor.Port) + " is not a TCP port; give the " +
                              OndrelProject::KindName(monitor.Kind) + " monitor a port from 1 to 65535.");
    }
    return static_cast<std::uint16_t>(monitor.Port);
}

}  // namespace wrenhold::ondrel
