#pragma once

#include "core/text/IgnoreCaseSet.h"
#include "engine/project/OndrelMonitor.h"

#include <span>
#include <string_view>

namespace wrenhold::ondrel {

// The names and groups of a project's monitors, for checking that a section of the project file
// names only monitors and groups the project has: at a constant cost per name, ignoring case as
// the project does everywhere.
class MonitorNames {
public:
    explicit MonitorNames(std::span<const OndrelMonitor> monitors);

    [[nodiscard]] bool HasMonitor(std::string_view name) const { return names_.Contains(name); }
    // True when some monitor is in the group.
    [[nodiscard]] bool HasGroup(std::string_view group) const { return groups_.Contains(group); }

private:
    text::IgnoreCaseSet names_;
    text::IgnoreCaseSet groups_;
};

}  // namespace wrenhold::ondrel
