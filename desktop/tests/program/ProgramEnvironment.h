#pragma once

#include "support/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace wrenhold::ondrel {
struct OndrelMonitor;
}  // namespace wrenhold::ondrel

namespace wrenhold::testing {

// The per-user world of a desktop program started inside a test process: HOME and the XDG folders
// lead into one temporary folder, and the session bus address leads nowhere, so the program reads
// and writes only there and never reaches the user's files or keyring. One per process, made before
// the application; the variables keep leading there for the rest of the process.
class ProgramEnvironment {
public:
    ProgramEnvironment();
    ProgramEnvironment(const ProgramEnvironment&) = delete;
    ProgramEnvironment& operator=(const ProgramEnvironment&) = delete;

    // The program's per-user data folder, where it finds ondrel-desktop.json and desktop.json.
    [[nodiscard]] std::filesystem::path DataFolder() const;

    // Writes a project file of these monitors, checked at most `atATime` at once, with no history
    // store and no alert channels, into the data folder, and puts it on the program's project list.
    // Gives the file's path.
    std::filesystem::path ListProject(const std::string& fileName, const std::string& name,
                                      std::span<const ondrel::OndrelMonitor> monitors, std::int32_t atATime);

private:
    TempFolder root_;
};

}  // namespace wrenhold::testing
