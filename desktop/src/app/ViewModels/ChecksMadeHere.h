#pragma once

#include "engine/project/OndrelCheck.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace wrenhold::desktop {

// The newest check made on this computer for each monitor of each project file in this run, so
// that a row shown anew (another project picked and this one again, the file read again) still
// shows its monitor's check. A check is given back only while the monitor has the settings it was
// made with: a monitor changed in the file starts unchecked. One hashed look-up per monitor.
class ChecksMadeHere {
public:
    // Keeps the check for its monitor in the project file, unless a newer one is kept already.
    void Keep(std::string_view projectPath, const ondrel::OndrelCheck& check);

    // The kept check of that monitor of the file, when it was made with the monitor as it is now;
    // null otherwise.
    [[nodiscard]] const ondrel::OndrelCheck* Find(std::string_view projectPath,
                                                  const ondrel::OndrelMonitor& monitor) const;

    // Whether the two monitors have the same settings, comparing lists and schedules by what they
    // hold (a monitor read from the file again has new copies of them).
    [[nodiscard]] static bool SameSettings(const ondrel::OndrelMonitor& a, const ondrel::OndrelMonitor& b);

private:
    // The path, a line feed and the monitor's name, case folded.
    [[nodiscard]] static std::string KeyOf(std::string_view projectPath, std::string_view monitorName);

    std::unordered_map<std::string, ondrel::OndrelCheck> checks_;
};

}  // namespace wrenhold::desktop
