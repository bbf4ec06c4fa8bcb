#pragma once

#include "engine/project/SharedList.h"

#include <span>
#include <string>
#include <vector>

// Maintenance windows, incidents and the status page each name the monitors they are about by
// monitor names and group names; these are the rules they share.
namespace wrenhold::ondrel {

struct OndrelMonitor;
struct OndrelProject;

// Every monitor when neither names nor groups are given, else the monitors named and those of the
// groups named (names ignore case).
[[nodiscard]] bool Selects(const SharedList<std::string>& monitors, const SharedList<std::string>& groups,
                           const OndrelMonitor& monitor);

// The monitors and groups that a maintenance window or an incident started from the desktop is about.
struct CheckedNames {
    std::vector<std::string> Monitors;  // as the project spells them
    std::vector<std::string> Groups;    // as the user typed them, trimmed
};

// The given names checked against the project: blank names are dropped, the others trimmed, and of
// names equal but for case only the first stays. A monitor the project does not have fails with
// OndrelProject::Find's message; then a group that no monitor is in fails with an OndrelException
// naming the project file.
[[nodiscard]] CheckedNames CheckNames(const OndrelProject& project, std::span<const std::string> monitors,
                                      std::span<const std::string> groups);

}  // namespace wrenhold::ondrel
