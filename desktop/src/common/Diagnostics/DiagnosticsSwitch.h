#pragma once

#include <filesystem>
#include <optional>

namespace wrenhold::desktop {

class SettingsStore;

// Keeps the diagnostics log on or off as the desktop's settings say. The environment variable
// WRENHOLD_DIAGNOSTICS, when it asks for the log, keeps it on whatever the setting.
class DiagnosticsSwitch {
public:
    // Applies the store's current setting at once, and again after every save, for as long as the
    // store lives.
    static void Follow(SettingsStore& store, std::optional<std::filesystem::path> folder = std::nullopt);

    // On: the log is turned on in the folder (none: the logs folder); an open log stays as it is.
    // Off: an open log is turned off unless the environment asks for it.
    static void Apply(bool on, const std::optional<std::filesystem::path>& folder = std::nullopt);
};

}  // namespace wrenhold::desktop
