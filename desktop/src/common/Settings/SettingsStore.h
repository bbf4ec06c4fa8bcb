#pragma once

#include "common/Settings/DesktopSettings.h"

#include <QObject>

#include <filesystem>

namespace wrenhold::desktop {

// The desktop's settings in force and their file, desktop.json. One store lives as long as the
// program; the theme switcher and the diagnostics switch follow Changed. UI thread only.
class SettingsStore : public QObject {
    Q_OBJECT

public:
    // Loads the file at once (see Load); the failures of Load reach the caller.
    explicit SettingsStore(std::filesystem::path path, QObject* parent = nullptr);

    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return path_; }
    [[nodiscard]] const DesktopSettings& Current() const noexcept { return current_; }

    // The settings the file holds, without changing Current: the defaults when there is no file or
    // it holds the JSON null literal. A file the JSON contract refuses is copied aside as
    // "<file>.damaged" (and stays where it is until the next save), and the defaults are given.
    // Fails with std::filesystem::filesystem_error when the file is there but cannot be read.
    [[nodiscard]] DesktopSettings Load() const;

    // Writes the settings to the file in one replacing step, then makes them current and emits
    // Changed. When the write fails (std::filesystem::filesystem_error), Current stays as it was
    // and Changed is not emitted.
    void Save(const DesktopSettings& settings);

signals:
    void Changed();

private:
    std::filesystem::path path_;
    DesktopSettings current_;
};

}  // namespace wrenhold::desktop
