#include "program/ProgramEnvironment.h"

#include "app/Services/ProjectStore.h"
#include "core/paths/WrenholdPaths.h"
#include "engine/project/OndrelProject.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace wrenhold::testing {
namespace {

namespace fs = std::filesystem;

void Set(const char* name, const std::string& value) {
    if (::setenv(name, value.c_str(), 1) != 0) {
        throw std::runtime_error(std::string("Could not set ") + name + " for the program under test.");
    }
}

// Makes the folder and points the variable at it.
void Lead(const char* name, const fs::path& folder) {
    fs::create_directories(folder);
    Set(name, folder.string());
}

}  // namespace

ProgramEnvironment::ProgramEnvironment() {
    Lead("HOME", root_.Path() / "home");
    Lead("XDG_DATA_HOME", root_.Path() / "data");
    Lead("XDG_CONFIG_HOME", root_.Path() / "config");
    Lead("XDG_CACHE_HOME", root_.Path() / "cache");
    Lead("XDG_STATE_HOME", root_.Path() / "state");
    // No bus listens there: a keyring look-up fails at once instead of asking the user's keyring.
    Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root_.Path() / "no-session-bus").string());
}

fs::path ProgramEnvironment::DataFolder() const { return core::WrenholdPaths::AppDataFolder(); }

fs::path ProgramEnvironment::ListProject(const std::string& fileName, const std::string& name,
                                         std::span<const ondrel::OndrelMonitor> monitors, std::int32_t atATime) {
    const fs::path folder = DataFolder();
    fs::create_directories(folder);
    const fs::path path = folder / fileName;
    ondrel::OndrelSettings settings;
    settings.AtATime = atATime;
    std::ofstream file(path, std::ios::binary);
    file << ondrel::OndrelProject::ToJson(name, std::nullopt, monitors, settings);
    file.close();
    if (!file) throw std::runtime_error("Could not write the project file " + path.string() + ".");
    desktop::ProjectStore(folder / "ondrel-desktop.json").Add(path.string());
    return path;
}

}  // namespace wrenhold::testing
